// The options dialog's proxy page: the list of proxies with its editing, import and export,
// and the addresses that bypass the proxy.

#include "ProxyPart.h"

#include "i18n/Messages.h"
#include "options/OptionsDialog.h"
#include "settings/TkrSettings.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ondrel {

namespace {

// Qt file-dialog filter with two choices separated by ";;". Import and export share it, so both
// dialogs start on .txt lists.
const QString kFileFilter = QStringLiteral("URL List Files (*.txt);;All Files (*)");

// Creates a parentless widget with the given object name. It gets a parent once the layouts are
// installed on the page.
template <typename T>
T *named(const char *name) {
    auto *widget = new T;
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Reads each top-level row in its on-screen order, with column 0 as the address and column 1 as
// the name. So a drag or an Up/Down move changes the order that is saved and exported.
QList<TProxyItem> rowsOf(const QTreeWidget *list) {
    QList<TProxyItem> items;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        items.append({list->topLevelItem(i)->text(0), list->topLevelItem(i)->text(1)});
    return items;
}

// Dropping onto a row is disabled, so InternalMove can only place rows between other rows. This
// keeps the list flat, which matters because rowsOf reads only top-level rows.
void insertRow(QTreeWidget *list, int at, const TProxyItem &item) {
    auto *row = new QTreeWidgetItem({item.address, item.name});
    row->setFlags(row->flags() & ~Qt::ItemIsDropEnabled);
    list->insertTopLevelItem(at, row);
}

// Returns the index of the first row whose address equals the given one under cs, or -1 when none
// does.
int rowOf(const QTreeWidget *list, const QString &address, Qt::CaseSensitivity cs) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0).compare(address, cs) == 0) return i;
    return -1;
}

// step is -1 for Up and 1 for Down. Nothing moves when there is no current row or the target falls
// outside the list: from 0, a step of -1 gives to = -1 and returns.
void moveSelected(QTreeWidget *list, int step) {
    QTreeWidgetItem *row = list->currentItem();
    if (!row) return;
    const int from = list->indexOfTopLevelItem(row);
    const int to = from + step;
    if (to < 0 || to >= list->topLevelItemCount()) return;
    // The same item is taken out and put back, then made current again, so repeated clicks keep
    // moving it.
    list->takeTopLevelItem(from);
    list->insertTopLevelItem(to, row);
    list->setCurrentItem(row);
}

}  // namespace

// Builds the widgets, fills them from settings and wires the buttons. Returns the page under the
// node name that the Manage command opens, together with a save action. Edits stay only in the
// widgets until that action runs.
OptionsPage ProxyPart::MakeOptionsPage(TFrmOptions &dialog, TkrSettings &settings) {
    auto *page = named<QWidget>("tbsProxy");
    auto *list = named<QTreeWidget>("lvProxy");
    list->setColumnCount(2);
    list->setHeaderLabels({Msg("CKR_ProxyColumnAddress"), Msg("CKR_ProxyColumnName")});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setDragDropMode(QAbstractItemView::InternalMove);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    auto *address = named<QLineEdit>("edtProxyAddress");
    auto *name = named<QLineEdit>("edtProxyName");
    auto *local = named<QCheckBox>("cbProxyLocal");
    auto *bypass = named<QLineEdit>("edtProxyBypass");

    auto *fields = new QGridLayout;
    auto *addressLabel = named<QLabel>("lblProxyAddress");
    addressLabel->setBuddy(address);
    auto *nameLabel = named<QLabel>("lblProxyName");
    nameLabel->setBuddy(name);
    fields->addWidget(addressLabel, 0, 0);
    fields->addWidget(address, 0, 1);
    fields->addWidget(nameLabel, 1, 0);
    fields->addWidget(name, 1, 1);
    auto *hint = named<QLabel>("lblProxyAddressHint");
    hint->setWordWrap(true);
    hint->setForegroundRole(QPalette::PlaceholderText);
    fields->addWidget(hint, 2, 1);

    auto *buttons = new QVBoxLayout;
    QHash<QString, QPushButton *> button;
    for (const char *each : {"btnProxyAdd", "btnProxyDelete", "btnProxyDeleteAll", "btnProxyUp", "btnProxyDown", "btnProxyImport",
                             "btnProxyExport"}) {
        auto *made = named<QPushButton>(each);
        button.insert(QLatin1String(each), made);
        buttons->addWidget(made);
        // Extra space after Delete All and after Down splits the buttons into edit, order and file
        // groups.
        if (QByteArrayView(each) == "btnProxyDeleteAll" || QByteArrayView(each) == "btnProxyDown") buttons->addSpacing(8);
    }
    buttons->addStretch(1);

    auto *top = new QHBoxLayout;
    top->addWidget(list, 1);
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->addLayout(top, 1);
    layout->addLayout(fields);
    layout->addWidget(local);
    auto *bypassLabel = named<QLabel>("lblProxyBypass");
    bypassLabel->setWordWrap(true);
    bypassLabel->setBuddy(bypass);
    layout->addWidget(bypassLabel);
    layout->addWidget(bypass);
    auto *restart = named<QLabel>("lblProxyRestart");
    restart->setWordWrap(true);
    layout->addWidget(restart);

    for (const TProxyItem &item : settings.ProxyList()) insertRow(list, list->topLevelItemCount(), item);
    // The stored bypass is split into the local-address flag and the remaining text. The save
    // action joins them back with JoinBypass.
    const BypassParts stored = SplitBypass(settings.ProxyBypass());
    local->setChecked(stored.local);
    bypass->setText(stored.rest);

    TFrmOptions *owner = &dialog;
    // A blank address does nothing. An address the engine rejects shows a message with %s replaced
    // by the address. An address already listed with the same case is only selected. Otherwise the
    // row goes above the current row, or at the top when no row is current, and the address
    // doubles as the name when the name is blank. For example, [a, b] with b current plus address
    // c gives [a, c, b], with c selected.
    connect(button.value(QStringLiteral("btnProxyAdd")), &QPushButton::clicked, page, [=] {
        const QString text = address->text().trimmed();
        if (text.isEmpty()) return;
        if (!EngineProxyServer(text)) {
            owner->services().inform(owner, Msg("CKR_ProxyBadAddress").replace(QLatin1String("%s"), text));
            return;
        }
        if (const int listed = rowOf(list, text, Qt::CaseSensitive); listed >= 0) {
            list->setCurrentItem(list->topLevelItem(listed));
            return;
        }
        const int at = list->currentItem() ? list->indexOfTopLevelItem(list->currentItem()) : 0;
        insertRow(list, at, {text, name->text().trimmed().isEmpty() ? text : name->text().trimmed()});
        list->setCurrentItem(list->topLevelItem(at));
        address->clear();
        name->clear();
    });
    // With no current row, currentItem is null, and deleting null does nothing.
    connect(button.value(QStringLiteral("btnProxyDelete")), &QPushButton::clicked, page, [list] { delete list->currentItem(); });
    connect(button.value(QStringLiteral("btnProxyDeleteAll")), &QPushButton::clicked, page, [list] { list->clear(); });
    connect(button.value(QStringLiteral("btnProxyUp")), &QPushButton::clicked, page, [list] { moveSelected(list, -1); });
    connect(button.value(QStringLiteral("btnProxyDown")), &QPushButton::clicked, page, [list] { moveSelected(list, 1); });
    connect(button.value(QStringLiteral("btnProxyImport")), &QPushButton::clicked, page, [=] {
        const QString file = owner->services().openFile(owner, Msg("CKR_ProxyImportTitle"), QDir::homePath(), kFileFilter);
        if (file.isEmpty()) return;
        // Rows are appended at the end. An address already present in any case is skipped,
        // including one added earlier from the same file, so a second import of a file adds
        // nothing.
        for (const TProxyItem &item : ReadProxyListFile(file))
            if (rowOf(list, item.address, Qt::CaseInsensitive) < 0) insertRow(list, list->topLevelItemCount(), item);
    });
    connect(button.value(QStringLiteral("btnProxyExport")), &QPushButton::clicked, page, [=] {
        const QString file =
            owner->services().saveFile(owner, Msg("CKR_ProxyExportTitle"), QDir::homePath(), kFileFilter, QStringLiteral("txt"));
        // The failure message appears only when a file was chosen and writing it failed.
        if (!file.isEmpty() && !WriteProxyListFile(file, rowsOf(list)))
            owner->services().inform(owner, Msg("CKR_ProxyExportFailed").replace(QLatin1String("%s"), file));
    });

    // Stores the rows in order and the joined bypass, then clears m_listBuilt so the Proxy menu is
    // rebuilt from the new list when it next opens. It holds settings by reference, so settings
    // must outlive the page.
    return {QStringLiteral("tvNode_Proxy"), page, [&settings, list, local, bypass, this] {
                settings.SaveProxyList(rowsOf(list));
                settings.SetProxyBypass(JoinBypass(local->isChecked(), bypass->text().trimmed()));
                m_listBuilt = false;
            }};
}

}  // namespace ondrel
