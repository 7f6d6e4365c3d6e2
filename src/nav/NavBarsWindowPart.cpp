/*
 * A window part that builds the address box, search box and side search sheet when the main window
 * is created, and registers their actions with the window's commands, bands and menus. Afterwards
 * it keeps the address box showing the active page's address and icon, both from page-area signals
 * and from a queued refresh when the page changes or the window becomes active. Later start-up
 * steps hand the address box the history, and make an open search sheet follow language changes.
 * setOptionsOpener must be called before Created for the address box to get its customize action.
 */
#include "NavBarsWindowPart.h"

#include "common/OptionsOpener.h"

#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "favorites/SidePanel.h"
#include "host/ZTWebBrowser.h"
#include "i18n/Messages.h"
#include "nav/AddressBox.h"
#include "nav/SearchBox.h"
#include "nav/SideSearch.h"
#include "pages/PageArea.h"

#include <QAction>
#include <QEvent>
#include <QMainWindow>
#include <QToolBar>
#include <QVBoxLayout>

namespace ondrel {

NavBarsWindowPart::NavBarsWindowPart(QString languageFolder, HistoryStore *history, QObject *parent)
    : QObject(parent), m_languageFolder(std::move(languageFolder)), m_history(history) {}

TkrURLBox *NavBarsWindowPart::addressBox() const { return m_addressBox; }

TkrSearchBox *NavBarsWindowPart::searchBox() const { return m_searchBox; }

void NavBarsWindowPart::Created(WindowContext &context) {
    // These are kept as QPointers so that the queued refresh and the filter can tell when the
    // window or page area has gone.
    m_window = &context.window;
    m_pages = &context.pages;
    createAddressBox(context);
    installSideSearch(context);
    createSearchBox(context);
    PageArea *pages = &context.pages;
    connect(pages, &PageArea::activeAddressChanged, this, &NavBarsWindowPart::showAddress);
    connect(pages, &PageArea::activeIconChanged, m_addressBox, &TkrURLBox::ShowPageIcon);
    connect(pages, &PageArea::activePageChanged, this, &NavBarsWindowPart::postRefreshFromActivePage);
    // The window's activation changes trigger a refresh in eventFilter.
    context.window.installEventFilter(this);
}

void NavBarsWindowPart::createAddressBox(WindowContext &context) {
    m_addressBox = new TkrURLBox(context.settings, context.pages);
    // Without an options opener the address box gets no translation customizer.
    if (OptionsOpener *options = m_options)
        m_addressBox->SetTranslationCustomizer([options] { options->ShowOptions(QStringLiteral("tvNode_Translation")); });
    // A missing band only leaves the box unplaced; its actions are still registered below.
    if (QToolBar *band = context.band(QStringLiteral("tlbUrlBox"))) {
        band->addWidget(m_addressBox);
        band->addAction(m_addressBox->goAction());
    }
    context.commands.Register(m_addressBox->goAction());
    context.commands.Register(m_addressBox->focusAction());
    // Adding the focus action to the window makes its shortcut work wherever the focus is in the
    // window.
    context.window.addAction(m_addressBox->focusAction());
    context.commands.Register(m_addressBox->newTabAction());
    context.menus.Add(QStringLiteral("pmiTools"), {m_addressBox->newTabAction()->objectName()});
}

void NavBarsWindowPart::createSearchBox(WindowContext &context) {
    m_searchBox = new TkrSearchBox(context.settings, context.pages);
    QToolBar *band = context.band(QStringLiteral("tlbSearch"));
    if (band) band->addWidget(m_searchBox);
    // The search and highlight buttons come first on the band, then the find-next buttons in their
    // order.
    QList<QAction *> buttons{m_searchBox->searchAction(), m_searchBox->highlightAction()};
    buttons += m_searchBox->findNextActions();
    for (QAction *action : buttons) {
        context.commands.Register(action);
        if (band) band->addAction(action);
    }
    context.commands.Register(m_searchBox->focusAction());
    context.window.addAction(m_searchBox->focusAction());
}

void NavBarsWindowPart::installSideSearch(WindowContext &context) {
    SidePanel *panel = context.sidePanel;
    QWidget *sheet = panel ? panel->SheetWidget(SidePanel::Search) : nullptr;
    // Without a side panel or its search sheet no side search exists, and m_sideSearch stays null
    // so DeferredStartUp does nothing.
    if (!sheet) return;
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *side = new TkrSideSearch(context.settings, context.pages, m_languageFolder);
    m_sideSearch = side;
    m_panel = panel;
    layout->addWidget(side);
    for (QAction *command : side->commands()) context.commands.Register(command);
    // Showing the search sheet later loads its page only if it is still empty.
    connect(panel, &SidePanel::sheetShown, side, [side](int shown) {
        if (shown == SidePanel::Search) side->ShowIfEmpty();
    });
    // A panel already showing the search sheet at creation gets no sheetShown, so it is filled
    // here.
    if (panel->isVisible() && panel->CurrentSheet() == SidePanel::Search) side->ShowIfEmpty();
}

void NavBarsWindowPart::DeferredStartUp(WindowContext &) {
    // A language chosen from now on shows its search page in the side panel at once when the
    // search sheet is in view (a hidden one follows at its next showing). Queued: the language's
    // page is stored after its texts are loaded.
    MessageTable *table = InstalledMessageTable();
    if (!table || !m_sideSearch) return;
    connect(
        table, &MessageTable::changed, m_sideSearch,
        [this] {
            // A hidden panel or another sheet is left alone; ShowIfEmpty fills it when the search
            // sheet is shown.
            if (m_panel && m_panel->isVisible() && m_panel->CurrentSheet() == SidePanel::Search) m_sideSearch->Refresh();
        },
        Qt::QueuedConnection);
}

void NavBarsWindowPart::LinksTimer(WindowContext &) {
    // Indexing a long history takes a moment: done once the window is up, not before.
    if (m_history && m_addressBox) m_addressBox->SetHistory(m_history);
}

void NavBarsWindowPart::showAddress(const QString &address, bool focusPage) {
    // A person typing in the address box keeps the box and the focus.
    if (!m_addressBox || m_addressBox->hasFocus()) return;
    m_addressBox->ShowAddress(address);
    // The page takes the focus only when asked, when the search box is not in use, and when this
    // window is the active one.
    if (focusPage && !m_searchBox->hasFocus() && m_window && m_window->isActiveWindow())
        if (TkrWebBrowser *browser = m_pages->ActivePageBrowser()) browser->setFocus();
}

void NavBarsWindowPart::postRefreshFromActivePage() {
    // Queued, so the refresh runs from the event loop after the current signal's handlers, when
    // the page area reports the new active page.
    QMetaObject::invokeMethod(
        this,
        [this] {
            TkrWebBrowser *browser = m_pages ? m_pages->ActivePageBrowser() : nullptr;
            if (!browser || !m_addressBox) return;
            // A blank page shows an empty address box rather than its address; neither case moves
            // the focus.
            if (m_pages->IsBlankPage(browser)) showAddress(QString(), false);
            else showAddress(PageArea::DisplayAddress(m_pages->pageUrl(m_pages->IndexOf(browser))), false);
            m_addressBox->ShowPageIcon(browser->FavIcon());
        },
        Qt::QueuedConnection);
}

bool NavBarsWindowPart::eventFilter(QObject *watched, QEvent *event) {
    // Coming back to the window refreshes the address and icon, which may have changed while
    // another window was active.
    if (watched == m_window && event->type() == QEvent::ActivationChange && m_window->isActiveWindow())
        postRefreshFromActivePage();
    return QObject::eventFilter(watched, event);
}

}  // namespace ondrel
