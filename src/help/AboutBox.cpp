/*
 * Builds the about dialog: a title with the program's version, a selectable line with the engine's
 * version, and two tabs. One tab shows the fixed licence text and the other lists the keys of the
 * registered commands. The keys list is filled once, in the constructor, from the command
 * registry, so commands registered later are not listed.
 */
#include "AboutBox.h"

#include "common/CommandRegistry.h"
#include "i18n/Languages.h"
#include "i18n/Messages.h"
#include "i18n/TkrTrans.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace ondrel {

namespace {

// What the program ships and under which licence each part may be passed on.
const char *const kLicences =
    "<p><b>Qt 6</b> (Qt Base, Qt WebEngine, Qt WebChannel, Qt SVG) &mdash; GNU Lesser General Public "
    "License version 3 (LGPL-3.0). Copyright The Qt Company Ltd. and other contributors.</p>"
    "<p><b>Chromium</b>, the engine inside Qt WebEngine &mdash; BSD 3-Clause License, with the licences of "
    "its own parts (among them Blink under the GNU LGPL 2.1, V8 and Skia under BSD licences).</p>"
    "<p><b>SQLite</b> &mdash; dedicated to the public domain.</p>"
    "<p><b>libpsl</b> (the public suffix list) &mdash; MIT License; the list itself under the Mozilla Public "
    "License 2.0.</p>"
    "<p>The full texts are in /usr/share/common-licenses and in each package's copyright file under "
    "/usr/share/doc.</p>";

}  // namespace

// The keys tree is created in the initializer so fillKeys and keysList can use it before the
// layout owns it.
TFrmAbout::TFrmAbout(const QString &engineVersion, const CommandRegistry &commands, const QString &languagePath, QWidget *parent)
    : QDialog(parent), m_keys(new QTreeWidget) {
    setObjectName(QStringLiteral("FrmAbout"));
    auto *layout = new QVBoxLayout(this);
    // The version comes from the ONDREL_VERSION build macro, not from a setting.
    auto *title = new QLabel(QStringLiteral("<h2>Ondrel %1</h2>").arg(QLatin1String(ONDREL_VERSION)));
    title->setObjectName(QStringLiteral("lblProgram"));
    layout->addWidget(title);
    auto *engine = new QLabel(engineVersion);
    engine->setObjectName(QStringLiteral("lblEngineVersion"));
    // Selectable, so the engine's version can be copied into a report.
    engine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(engine);

    auto *tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("pgcAbout"));
    auto *licences = new QTextBrowser;
    licences->setObjectName(QStringLiteral("memLicences"));
    licences->setHtml(QLatin1String(kLicences));
    auto *licencesPage = new QWidget;
    licencesPage->setObjectName(QStringLiteral("tbsLicences"));
    (new QVBoxLayout(licencesPage))->addWidget(licences);
    auto *keysPage = new QWidget;
    keysPage->setObjectName(QStringLiteral("tbsKeys"));
    (new QVBoxLayout(keysPage))->addWidget(m_keys);
    // Tab titles start empty and are set below, after translation.
    tabs->addTab(licencesPage, QString());
    tabs->addTab(keysPage, QString());
    layout->addWidget(tabs);

    m_keys->setObjectName(QStringLiteral("lvKeys"));
    // No root decoration, since every row is top-level and the list is flat.
    m_keys->setRootIsDecorated(false);
    m_keys->setColumnCount(2);
    // The command column takes the spare width, and the keys column is as wide as its longest
    // entry.
    m_keys->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_keys->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    fillKeys(commands);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->setObjectName(QStringLiteral("btnOK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);

    // The tab titles and the column headers are set from Msg after the window's own translation
    // has run.
    TranslateNewWindow(*this, languagePath);
    tabs->setTabText(0, Msg("CKR_AboutLicences"));
    tabs->setTabText(1, Msg("CKR_AboutKeys"));
    m_keys->setHeaderLabels({Msg("CKR_AboutCommand"), Msg("CKR_AboutKeysColumn")});
    // The starting size in pixels; the layout still sets the minimum.
    resize(560, 480);
}

// Lists each registered command that has at least one shortcut, showing its stripped caption and
// all its keys in the platform's native notation, separated by commas. A command with two
// shortcuts shows as one row, for example "Ctrl+R, F5".
void TFrmAbout::fillKeys(const CommandRegistry &commands) {
    QList<QTreeWidgetItem *> rows;
    for (const QString &name : commands.Names()) {
        const QAction *command = commands.Find(name);
        QStringList keys;
        for (const QKeySequence &key : command->shortcuts()) keys << key.toString(QKeySequence::NativeText);
        // Commands without shortcuts are left out, so the list holds only what can be reached by
        // key.
        if (keys.isEmpty()) continue;
        auto *row = new QTreeWidgetItem({StripCaption(command->text()), keys.join(QStringLiteral(", "))});
        // The command's registry name is kept in the row under Qt::UserRole, since the caption
        // shown is translated and may change.
        row->setData(0, Qt::UserRole, name);
        rows << row;
    }
    // The rows are sorted by caption with the locale's collation, so accented captions fall where
    // a reader of that language expects them. They are then added in one call.
    std::sort(rows.begin(), rows.end(),
              [](const QTreeWidgetItem *a, const QTreeWidgetItem *b) { return a->text(0).localeAwareCompare(b->text(0)) < 0; });
    m_keys->addTopLevelItems(rows);
}

}  // namespace ondrel
