/*
 * Builds the search sheet for either favorites or history: a text field with its label, an "also
 * in the address" check box and a result list with a context menu. Enter in the field emits
 * searchRequested; the owner runs the search and hands the hits back through ShowHits, which
 * stores each hit's address and file in item data roles. Hits, hitOf, the menu actions and the
 * signals read those roles back from the list, so the list is the only copy of the results. The
 * no-result item has no address, and every reader skips items with an empty address. The history
 * kind adds open-all and delete actions.
 */
#include "EntrySearchPanel.h"

#include "i18n/Messages.h"
#include "i18n/TkrTrans.h"
#include "nav/ConnectionState.h"
#include "nav/UrlFunctions.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeDatabase>
#include <QMessageBox>
#include <QVBoxLayout>

namespace ondrel {

namespace {

// Item data roles for a hit's address and file; hitOf reads the caption from the item text and
// these two roles, so ShowHits and hitOf must use the same pair.
constexpr int kUrlRole = Qt::UserRole;
constexpr int kPathRole = Qt::UserRole + 1;

// The theme's HTML icon, else the platform's generic file icon; it is built once, on the first
// call, and shared by every later call.
QIcon pageIcon() {
    static const QIcon icon = QIcon::fromTheme(QStringLiteral("text-html"), QFileIconProvider().icon(QFileIconProvider::File));
    return icon;
}

// The icon theme's picture of files with the extension; the page icon for ".htm" and for an
// extension no file type claims or the theme has no picture of.
QIcon extensionIcon(const QString &extension) {
    // Cache keyed by extension, filled on the first request for each one, so the MIME database and
    // the theme are asked once per extension; being static, it is shared by every panel.
    static QHash<QString, QIcon> known;
    const auto found = known.constFind(extension);
    if (found != known.cend()) return *found;
    QIcon icon = pageIcon();
    if (extension != QLatin1String(".htm")) {
        // The lookup goes by name only: the extension is put after the name "file", so ".pdf"
        // becomes "file.pdf", and MatchExtension keeps the database from reading any content;
        // isDefault means no type claims the name.
        const QMimeType type = QMimeDatabase().mimeTypeForFile(QLatin1String("file") + extension, QMimeDatabase::MatchExtension);
        // Falls back from the type's icon name to its generic icon name and then to the page icon,
        // through the fallback argument of QIcon::fromTheme.
        if (!type.isDefault()) icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), icon));
    }
    known.insert(extension, icon);
    return icon;
}

}  // namespace

EntrySearchPanel::EntrySearchPanel(Kind kind, QWidget *parent)
    : QWidget(parent),
      m_kind(kind),
      m_label(new QLabel),
      m_edit(new QLineEdit),
      m_inUrl(new QCheckBox),
      m_list(new QListWidget),
      m_menu(new QMenu(this)) {
    const bool favorites = kind == Favorites;
    setObjectName(favorites ? QStringLiteral("lvFavSearch_Page") : QStringLiteral("lvHisSearch_Page"));
    m_label->setObjectName(favorites ? QStringLiteral("lblFavSearch") : QStringLiteral("lblHisSearch"));
    m_edit->setObjectName(favorites ? QStringLiteral("edtFavSearchText") : QStringLiteral("edtHisSearchText"));
    m_inUrl->setObjectName(favorites ? QStringLiteral("cbFavSearchInUrl") : QStringLiteral("cbHisSearchInUrl"));
    m_list->setObjectName(favorites ? QStringLiteral("lvFavSearch") : QStringLiteral("lvHisSearch"));
    m_menu->setObjectName(favorites ? QStringLiteral("pmFavroiteSearch") : QStringLiteral("pmHistorySearch"));
    // The label's mnemonic moves the focus to the search field.
    m_label->setBuddy(m_edit);
    m_list->setUniformItemSizes(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setIconSize(QSize(16, 16));
    m_edit->setClearButtonEnabled(true);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(4, 4, 4, 0);
    row->addWidget(m_label);
    row->addWidget(m_edit, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(row);
    auto *check = new QHBoxLayout;
    check->setContentsMargins(4, 0, 4, 0);
    check->addWidget(m_inUrl);
    layout->addLayout(check);
    layout->addWidget(m_list, 1);
    // The label and check box get their texts from ApplyBuiltInText under "FrmMain"; the menu
    // texts come from Retranslate.
    for (QObject *component : std::initializer_list<QObject *>{m_label, m_inUrl})
        ApplyBuiltInText(*component, QStringLiteral("FrmMain"));
    buildMenu();
    // Without an installed table, the menu texts are set once by buildMenu and do not follow a
    // change of language.
    if (MessageTable *table = InstalledMessageTable())
        connect(table, &MessageTable::changed, this, &EntrySearchPanel::Retranslate);

    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        // An empty text is never sent: a search with no keyword would match every entry.
        if (!m_edit->text().isEmpty()) Q_EMIT searchRequested(m_edit->text(), m_inUrl->isChecked());
    });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const SearchHit hit = hitOf(item);
        // The no-result item has an empty address, so clicking it emits nothing.
        if (!hit.url.isEmpty()) Q_EMIT hitChosen(hit);
    });
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        // Enter on an item opens it as a click does (a click activates too on some styles).
        if (QApplication::mouseButtons() != Qt::NoButton) return;
        const SearchHit hit = hitOf(item);
        if (!hit.url.isEmpty()) Q_EMIT hitChosen(hit);
    });
    // The status bar shows the address of the item under the pointer, else of the selected one.
    m_list->setMouseTracking(true);
    // The viewport filter catches the pointer leaving the list; see eventFilter.
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        // The item is null when the list is cleared, and then nothing is emitted.
        if (item) Q_EMIT hitSelected(item->data(kUrlRole).toString());
    });
    connect(m_list, &QListWidget::itemEntered, this,
            [this](QListWidgetItem *item) { Q_EMIT hitSelected(item->data(kUrlRole).toString()); });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The actions are enabled from the list's state just before the menu shows.
        updateMenu();
        m_menu->popup(m_list->viewport()->mapToGlobal(at));
    });
    // The default question box; SetConfirm replaces it. Only the open-all action calls it.
    m_confirm = [this](const QString &question) {
        return QMessageBox::question(this, QStringLiteral("Ondrel"), question, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
}

void EntrySearchPanel::buildMenu() {
    const QString prefix = m_kind == Favorites ? QStringLiteral("pmiFavroiteSearch_") : QStringLiteral("pmiHistorySearch_");
    // Adds an action with empty text (Retranslate fills it in), gives it the prefixed object name
    // and connects it with the panel as context, so the connection ends with the panel.
    const auto add = [this, &prefix](const char *name, auto run) {
        QAction *action = m_menu->addAction(QString());
        action->setObjectName(prefix + QLatin1String(name));
        connect(action, &QAction::triggered, this, run);
        return action;
    };
    // Only history gets open-all and the delete actions; for favorites those members stay null,
    // which is why Retranslate and updateMenu test them.
    if (m_kind == History) {
        m_items.openAll = add("OpenAll", [this] {
            QStringList urls;
            for (const SearchHit &hit : Hits()) urls << hit.url;
            if (urls.isEmpty()) return;
            // More than kOpenAllWithoutAsking addresses asks first: with 51 hits the question is
            // the "CKR_TooManyURLs" text with "%s" replaced by "51", and No cancels; exactly 50
            // open without asking.
            if (urls.size() > kOpenAllWithoutAsking &&
                !m_confirm(Msg("CKR_TooManyURLs").replace(QStringLiteral("%s"), QString::number(urls.size()))))
                return;
            Q_EMIT openAllRequested(urls);
        });
        m_menu->addSeparator();
    }
    m_items.copyUrl = add("CopyUrlToClipboard", [this] {
        if (const QListWidgetItem *item = m_list->currentItem())
            QApplication::clipboard()->setText(item->data(kUrlRole).toString());
    });
    m_items.copyTitle = add("CopyTitleToClipboard", [this] {
        if (const QListWidgetItem *item = m_list->currentItem()) QApplication::clipboard()->setText(item->text());
    });
    m_menu->addSeparator();
    // removeWhere(true) drops the items not available offline, removeWhere(false) the ones that
    // are.
    m_items.removeUnavailable = add("RemoveUrlNotInCache", [this] { removeWhere(true); });
    m_items.removeAvailable = add("RemoveUrlInCache", [this] { removeWhere(false); });
    // Clearing removes every item, the no-result item included.
    m_items.clear = add("ClearSearchResult", [this] { m_list->clear(); });
    if (m_kind == History) {
        m_menu->addSeparator();
        m_items.deleteSelected = add("DeleteFromHistory", [this] {
            QListWidgetItem *item = m_list->currentItem();
            if (!item) return;
            // The address is read before the item is deleted, since its data goes with it; the
            // no-result item is only removed, with no signal.
            const QString url = item->data(kUrlRole).toString();
            delete item;
            if (!url.isEmpty()) Q_EMIT deleteRequested({url});
        });
        m_items.deleteAll = add("DeleteAllFromHistory", [this] {
            QStringList urls;
            // The addresses are collected before the list is cleared, because Hits reads them from
            // the list.
            for (const SearchHit &hit : Hits()) urls << hit.url;
            m_list->clear();
            if (!urls.isEmpty()) Q_EMIT deleteRequested(urls);
        });
    }
    Retranslate();
}

// Sets the texts that Msg supplies, both from buildMenu and on every MessageTable change; the
// history-only actions, null for favorites, take theirs from ApplyBuiltInText instead.
void EntrySearchPanel::Retranslate() {
    m_items.copyUrl->setText(Msg("CKR_CopyURLToClipboard"));
    m_items.copyTitle->setText(Msg("CKR_CopyTitleToClipboard"));
    m_items.removeUnavailable->setText(Msg("CKR_RemoveUnavailableOfflineURLs"));
    m_items.removeAvailable->setText(Msg("CKR_RemoveAvailableOfflineURLs"));
    m_items.clear->setText(Msg("CKR_ClearSearchResult"));
    for (QAction *action : {m_items.openAll, m_items.deleteSelected, m_items.deleteAll})
        if (action) ApplyBuiltInText(*action, QStringLiteral("FrmMain"));
}

void EntrySearchPanel::updateMenu() {
    // A current item can exist without being selected, so both are required before copy and delete
    // are offered.
    const bool selected = m_list->currentItem() != nullptr && m_list->currentItem()->isSelected();
    // The no-result item counts too, so the list-wide actions stay enabled with no hits; each of
    // them skips that item or, for clear, just removes it.
    const bool any = m_list->count() > 0;
    m_items.copyUrl->setEnabled(selected);
    m_items.copyTitle->setEnabled(selected);
    if (m_items.deleteSelected) m_items.deleteSelected->setEnabled(selected);
    for (QAction *action :
         {m_items.openAll, m_items.removeUnavailable, m_items.removeAvailable, m_items.clear, m_items.deleteAll})
        if (action) action->setEnabled(any);
}

void EntrySearchPanel::ShowHits(const QList<SearchHit> &hits) {
    m_list->clear();
    // One provider serves every file icon of this call.
    const QFileIconProvider icons;
    for (const SearchHit &hit : hits) {
        auto *item = new QListWidgetItem(hit.caption, m_list);
        item->setData(kUrlRole, hit.url);
        item->setData(kPathRole, hit.path);
        item->setToolTip(hit.url);
        // A hit with a file shows the system's icon for that file; otherwise a history hit shows
        // the icon of its address's extension and a favorite the page icon.
        if (!hit.path.isEmpty()) item->setIcon(icons.icon(QFileInfo(hit.path)));
        else item->setIcon(m_kind == History ? extensionIcon(HistoryIconExtension(hit.url)) : pageIcon());
    }
    // The no-result item has text only, no address or file, so the readers of the list skip it.
    if (hits.isEmpty()) new QListWidgetItem(Msg("CKR_SearchNoResult"), m_list);
    MarkUnavailable();
    // Selecting the text lets the next search replace it by typing.
    m_edit->selectAll();
}

void EntrySearchPanel::MarkUnavailable() {
    // Unavailable items are drawn with the palette's disabled text brush.
    const QBrush grey = palette().brush(QPalette::Disabled, QPalette::Text);
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        const QString url = item->data(kUrlRole).toString();
        if (url.isEmpty()) continue;
        if (ConnectionState::Instance().KnownUnavailable(url)) item->setForeground(grey);
        else item->setData(Qt::ForegroundRole, QVariant());
    }
}

bool EntrySearchPanel::eventFilter(QObject *watched, QEvent *event) {
    // When the pointer leaves the list, the status falls back to the selected item's address, or
    // to empty when nothing is selected.
    if (watched == m_list->viewport() && event->type() == QEvent::Leave) {
        const QListWidgetItem *selected = m_list->currentItem();
        Q_EMIT hitSelected(selected && selected->isSelected() ? selected->data(kUrlRole).toString() : QString());
    }
    // The event always goes on; the filter only observes it.
    return QWidget::eventFilter(watched, event);
}

SearchHit EntrySearchPanel::hitOf(const QListWidgetItem *item) const {
    // A null item gives an empty hit, whose empty address callers treat as nothing.
    if (!item) return {};
    return {item->text(), item->data(kUrlRole).toString(), item->data(kPathRole).toString()};
}

QList<SearchHit> EntrySearchPanel::Hits() const {
    QList<SearchHit> hits;
    for (int i = 0; i < m_list->count(); ++i) {
        const SearchHit hit = hitOf(m_list->item(i));
        if (!hit.url.isEmpty()) hits << hit;
    }
    return hits;
}

void EntrySearchPanel::removeWhere(bool unavailable) {
    m_list->scrollToTop();
    // Going from the end keeps the indexes still to visit valid after taking item i.
    for (int i = m_list->count() - 1; i >= 0; --i) {
        const QString url = m_list->item(i)->data(kUrlRole).toString();
        if (url.isEmpty()) continue;
        // With unavailable true, items whose address is not available offline go; with false, the
        // available ones go. takeItem detaches the item and delete frees it.
        if (!IsAvailableOffline(url) == unavailable) delete m_list->takeItem(i);
    }
}

}  // namespace ondrel
