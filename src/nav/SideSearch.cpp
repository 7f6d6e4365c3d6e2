/*
 * Builds the side search panel: a toolbar with a page-choosing menu and a refresh button, above an
 * embedded browser. The chosen page is stored through TkrSettings::SetSidebarURL. PageToShow reads
 * it back and falls back to the current language's page when the stored value is empty, or neither
 * a web address nor an existing file. The menu is rebuilt every time it opens, from the .htm files
 * in the language folder. Each item is captioned by the language file that names it. Windows that
 * the side page opens are routed into the page area.
 */
#include "SideSearch.h"

#include "host/ZTWebBrowser.h"
#include "i18n/Languages.h"
#include "i18n/LanguageFile.h"
#include "i18n/Messages.h"
#include "i18n/TkrTrans.h"
#include "pages/PageArea.h"
#include "settings/TkrSettings.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace ondrel {

namespace {

// Only http and https count as web addresses. Anything else is treated as a local file path, which
// show turns into a file URL.
bool isWebAddress(const QString &text) {
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

}  // namespace

TkrSideSearch::TkrSideSearch(TkrSettings &settings, PageArea &pages, QString languageFolder, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_pages(pages), m_folder(std::move(languageFolder)) {
    setObjectName(QStringLiteral("pnlSideSearch"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_default = new QAction(this);
    m_default->setObjectName(QStringLiteral("actBar_Search_Default"));
    ApplyBuiltInText(*m_default, QStringLiteral("FrmMain"));
    connect(m_default, &QAction::triggered, this, [this] {
        m_settings.SetSidebarURL(m_settings.VendorSidePage());
        show(m_settings.VendorSidePage());
    });
    m_customize = new QAction(this);
    m_customize->setObjectName(QStringLiteral("actBar_Search_Customize"));
    ApplyBuiltInText(*m_customize, QStringLiteral("FrmMain"));
    connect(m_customize, &QAction::triggered, this, [this] {
        // The folder is created first, so there is always something for the file manager to open.
        QDir().mkpath(m_folder);
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_folder));
    });
    m_refresh = new QAction(this);
    m_refresh->setObjectName(QStringLiteral("actBar_Search_Refresh"));
    ApplyBuiltInText(*m_refresh, QStringLiteral("FrmMain"));
    connect(m_refresh, &QAction::triggered, this, &TkrSideSearch::Refresh);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmHtmlSearch"));
    m_menu->setToolTipsVisible(true);
    // Rebuilding on each opening picks up .htm files added while the program runs, for example
    // through the Customize command.
    connect(m_menu, &QMenu::aboutToShow, this, &TkrSideSearch::buildMenu);

    // The bar and the button get their parents from addWidget and from the layout.
    auto *bar = new QToolBar;
    bar->setIconSize(QSize(16, 16));
    auto *choose = new QToolButton;
    choose->setObjectName(QStringLiteral("tlbSearch_Default"));
    ApplyBuiltInText(*choose, QStringLiteral("FrmMain"));
    choose->setMenu(m_menu);
    // InstantPopup opens the menu on a plain click, without a separate arrow.
    choose->setPopupMode(QToolButton::InstantPopup);
    choose->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(choose);
    bar->addAction(m_refresh);
    layout->addWidget(bar);

    m_browser = new TkrLocalWB(this);
    m_browser->setObjectName(QStringLiteral("wbSearch"));
    m_browser->SetShowScriptError(false);
    // The side page's new windows open in the idle blank page, else in a new current page.
    m_browser->OnNewWindow3 = [this](TZTBaseWB *, NewWindowEvent &event) {
        TkrWebBrowser *active = m_pages.ActivePageBrowser();
        if (!active || !m_pages.IsBlankPage(active)) {
            const int index = m_pages.NewPage(0);
            m_pages.SetActivePage(index);
            active = m_pages.BrowserAt(index);
        }
        event.openIn = active ? active->Engine() : nullptr;
        // The new window is cancelled when no browser could be found to open it in.
        event.cancel = !active;
    };
    layout->addWidget(m_browser, 1);
}

QList<QAction *> TkrSideSearch::commands() const { return {m_default, m_customize, m_refresh}; }

QString TkrSideSearch::LanguagePage() {
    // Each call also stores the language page as the side page, so this getter changes the
    // settings.
    const QString page = SidePanelPageForLanguage(m_settings.CurrentLanguage(), m_folder, m_settings.VendorSidePage());
    m_settings.SetSidebarURL(page);
    return page;
}

QString TkrSideSearch::PageToShow() {
    const QString stored = m_settings.SidebarURL();
    // A stored file that no longer exists falls through to LanguagePage, which also overwrites the
    // stored value.
    if (!stored.isEmpty() && (isWebAddress(stored) || QFileInfo(stored).isFile())) return stored;
    return LanguagePage();
}

void TkrSideSearch::show(const QString &page) {
    m_browser->Navigate(isWebAddress(page) ? page : QUrl::fromLocalFile(page).toString());
}

void TkrSideSearch::ShowIfEmpty() {
    // Navigates only when the browser has neither a loaded address nor a pending one, so a page
    // that is already being shown or loaded is left alone.
    if (m_browser->LocationURL().isEmpty() && m_browser->PendingAddress().isEmpty()) show(PageToShow());
}

void TkrSideSearch::Refresh() {
    show(PageToShow());
    m_browser->setFocus();
}

// Loads every .ini in the folder on each call. buildMenu calls it once per .htm file. The first
// language file whose SearchHtmlFile equals the name (in any case) and has a Language value gives
// the caption. Otherwise the caption is the file name minus its last suffix, so "german.htm" gives
// "german".
QString TkrSideSearch::captionFor(const QString &htmFile) const {
    const QDir folder(m_folder);
    for (const QString &iniName : folder.entryList({QStringLiteral("*.ini")}, QDir::Files)) {
        const LanguageFile language = LanguageFile::load(folder.filePath(iniName));
        if (language.infoValue(QStringLiteral("SearchHtmlFile")).compare(htmFile, Qt::CaseInsensitive) == 0) {
            const QString name = language.infoValue(QStringLiteral("Language"));
            if (!name.isEmpty()) return name;
        }
    }
    return QFileInfo(htmFile).completeBaseName();
}

void TkrSideSearch::buildMenu() {
    // QMenu::clear deletes the per-file actions that the menu owns from the last build. The three
    // commands are owned by this widget and survive.
    m_menu->clear();
    m_default->setToolTip(m_settings.VendorSidePage());
    m_menu->addAction(m_default);
    QDir().mkpath(m_folder);
    const QDir folder(m_folder);
    QList<QAction *> items;
    for (const QString &name : folder.entryList({QStringLiteral("*.htm")}, QDir::Files, QDir::Name)) {
        const QString path = folder.filePath(name);
        auto *item = new QAction(captionFor(name), m_menu);
        item->setToolTip(path);
        connect(item, &QAction::triggered, this, [this, path] {
            m_settings.SetSidebarURL(path);
            show(path);
        });
        // An item captioned "english", in any case, goes first. The others keep the order of the
        // sorted file names.
        if (item->text().compare(QLatin1String("english"), Qt::CaseInsensitive) == 0) items.prepend(item);
        else items.append(item);
    }
    // With no .htm files, a disabled entry shows that the list is empty.
    if (items.isEmpty()) {
        QAction *empty = m_menu->addAction(Msg("CKR_EmptyMenuCaption"));
        empty->setEnabled(false);
    }
    for (QAction *item : std::as_const(items)) {
        m_menu->addAction(item);
        // The item whose path matches the stored side page (compared without regard to case)
        // becomes the menu's default action.
        if (item->toolTip().compare(m_settings.SidebarURL(), Qt::CaseInsensitive) == 0) m_menu->setDefaultAction(item);
    }
    m_menu->addSeparator();
    m_menu->addAction(m_customize);
}

}  // namespace ondrel
