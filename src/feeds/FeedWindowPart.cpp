/*
 * Wires the feed reader into the main window. FeedReader turns feed text into a page either at
 * once on the calling thread or later on its own single-thread pool, and hands the later result
 * back through a watcher owned by the receiver. FeedWindowPart gives the reader to the page hosts.
 * In Created it builds the feed command, the open-all command and the pmRSS menu, then follows the
 * page area's signals to keep the feed command enabled.
 */
#include "FeedWindowPart.h"

#include "RssParser.h"
#include "common/CommandRegistry.h"
#include "i18n/Messages.h"
#include "pages/PageArea.h"

#include <QAction>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace ondrel {

FeedReader::FeedReader() {
    // One thread means queued pages are made one at a time, so MakePage never runs twice at once
    // for this reader.
    m_worker.setMaxThreadCount(1);
    m_worker.setObjectName(QStringLiteral("FeedReader"));
}

// Waiting here keeps a queued task from calling MakePage on a reader that is already gone.
FeedReader::~FeedReader() { WaitForPages(); }

void FeedReader::WaitForPages() { m_worker.waitForDone(); }

bool FeedReader::GenerateFeedPage(const QString &text, int mode, QString &page) {
    return ondrel::GenerateFeedPage(text, mode, page);
}

QString FeedReader::MakePage(const QString &text, int mode, const FeedPageTexts &texts) const {
    QString page;
    ondrel::GenerateFeedPage(text, mode, page, texts);
    return page;
}

void FeedReader::GenerateFeedPageLater(const QString &declaration, const QString &document, int mode, QObject *receiver,
                                       const PageReady &done) {
    // Without a receiver there is nothing to own the watcher or take the page, so no work starts.
    if (!receiver) return;
    // The page's own words are read here: the message table belongs to this thread.
    const FeedPageTexts texts = FeedPageTexts::Current();
    // The watcher goes with the receiver, and the page with it.
    auto *watcher = new QFutureWatcher<QString>(receiver);
    QObject::connect(watcher, &QFutureWatcher<QString>::finished, receiver, [watcher, done] {
        // deleteLater only takes effect once control returns to the event loop, so result() below
        // still reads a live watcher.
        watcher->deleteLater();
        done(watcher->result());
    });
    // The worker joins declaration and document from the copies captured here, so the caller's
    // strings may change meanwhile.
    watcher->setFuture(QtConcurrent::run(
        &m_worker, [this, declaration, document, mode, texts] { return MakePage(declaration + document, mode, texts); }));
}

void FeedWindowPart::OfferPageServices(PageServices &services) { services.feedGenerator = &m_reader; }

void FeedWindowPart::Created(WindowContext &context) {
    m_pages = &context.pages;
    QMainWindow &window = context.window;
    m_feed = new QAction(Msg("CKR_RSS"), &window);
    m_feed->setObjectName(QStringLiteral("actOther_RSS"));
    m_feed->setToolTip(Msg("CKR_RSS"));
    m_feed->setStatusTip(Msg("CKR_RSS"));
    m_feed->setEnabled(false);
    m_openAll = new QAction(Msg("CKR_RSS_OpenAll"), &window);
    m_openAll->setObjectName(QStringLiteral("actOther_RSS_OpenAll"));
    // The tag keeps this entry in pmRSS when UpdateFeedMenu reuses or hides the per-feed entries.
    m_openAll->setData(kFixedEntryTag);
    for (QAction *action : {m_feed, m_openAll}) {
        // Both the toolbar button and the open-all entry of the menu open every feed of the active
        // page.
        connect(action, &QAction::triggered, this, &FeedWindowPart::OpenAllFeeds);
        context.commands.Register(action);
    }

    m_menu = new QMenu(&window);
    m_menu->setObjectName(QStringLiteral("pmRSS"));
    m_menu->addSeparator()->setData(kFixedEntryTag);
    m_menu->addAction(m_openAll);
    connect(m_menu, &QMenu::aboutToShow, this, &FeedWindowPart::UpdateFeedMenu);

    // Without the standard band the commands are still registered, but the button with its menu is
    // not shown.
    if (QToolBar *band = context.band(QStringLiteral("tlbStandardBtn"))) {
        band->addAction(m_feed);
        if (auto *button = qobject_cast<QToolButton *>(band->widgetForAction(m_feed))) {
            button->setObjectName(QStringLiteral("ToolBtn_RSS"));
            button->setMenu(m_menu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
    // The page area reports feed discovery for the active page directly; a page switch instead
    // re-reads the newly active page in updateEnabled.
    connect(m_pages, &PageArea::activeFeedFound, m_feed, &QAction::setEnabled);
    connect(m_pages, &PageArea::activePageChanged, this, &FeedWindowPart::updateEnabled);
}

void FeedWindowPart::updateEnabled() {
    // m_pages is a QPointer and becomes null once the page area is destroyed, which leaves the
    // command disabled.
    const TkrWebBrowser *active = m_pages ? m_pages->ActivePageBrowser() : nullptr;
    m_feed->setEnabled(active && active->FeedFound());
}

void FeedWindowPart::openFeed(const QString &address, bool activate) {
    TkrWebBrowser *source = m_pages ? m_pages->ActivePageBrowser() : nullptr;
    if (!source) return;
    // Settings pass from the announcing page only when a page was actually opened.
    if (TkrWebBrowser *opened = m_pages->OpenPage(address, activate, LoadKind::Navigate, false))
        m_pages->InheritPageSettings(source, opened);
}

void FeedWindowPart::OpenAllFeeds() {
    TkrWebBrowser *source = m_pages ? m_pages->ActivePageBrowser() : nullptr;
    if (!source) return;
    QList<TRSSItem> links;
    source->GetFeedLinks(links);
    // One feed opens as a page with the settings of the announcing page; several open as a list,
    // by the rules of opening a list of addresses.
    if (links.size() == 1) {
        openFeed(links.first().url, true);
        return;
    }
    QStringList addresses;
    for (const TRSSItem &link : std::as_const(links)) addresses << link.url;
    // With no announced feeds the list stays empty and nothing opens; three feeds, for example, go
    // to OpenUrlList as three addresses.
    if (!addresses.isEmpty()) m_pages->OpenUrlList(addresses);
}

void FeedWindowPart::UpdateFeedMenu() {
    const TkrWebBrowser *active = m_pages ? m_pages->ActivePageBrowser() : nullptr;
    if (!active) return;
    QList<TRSSItem> links;
    active->GetFeedLinks(links);
    QList<QAction *> entries;
    for (QAction *action : m_menu->actions())
        if (action->data() != kFixedEntryTag) entries.append(action);
    // New entries go in front of the first action, so feed entries stay above the separator and
    // open-all; entries is prepended to match, keeping its order equal to the menu's.
    QAction *first = m_menu->actions().value(0);
    while (entries.size() < links.size()) {
        auto *entry = new QAction(m_menu);
        connect(entry, &QAction::triggered, this, [this, entry] { openFeed(entry->statusTip(), true); });
        m_menu->insertAction(first, entry);
        first = entry;
        entries.prepend(entry);
    }
    // Entries beyond the current feed count are hidden, not deleted, and reused later: after a
    // page with three feeds, a page with one shows the first entry and hides two.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QAction *entry = entries.at(i);
        if (i >= links.size()) {
            entry->setVisible(false);
            continue;
        }
        QString caption = links.at(i).title;
        // Doubling & stops the menu from reading an ampersand in a title as a shortcut marker.
        entry->setText(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
        entry->setToolTip(links.at(i).url);
        // The status tip holds the address that the entry's triggered handler opens.
        entry->setStatusTip(links.at(i).url);
        entry->setVisible(true);
    }
}

}  // namespace ondrel
