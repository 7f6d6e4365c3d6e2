#pragma once

#include "common/WindowPart.h"
#include "host/HostServices.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

class QAction;
class QMenu;

namespace ondrel {

class PageArea;

struct FeedPageTexts;

// Hands the browser hosts the feed page generator: raw feed documents become readable pages.
// Pages asked for later are made on a worker thread of the reader's own, one at a time.
class FeedReader : public FeedPageGenerator {
public:
    FeedReader();
    ~FeedReader() override;  // waits for the page being made

    bool GenerateFeedPage(const QString &text, int mode, QString &page) override;
    void GenerateFeedPageLater(const QString &declaration, const QString &document, int mode, QObject *receiver,
                               const PageReady &done) override;

protected:
    // Reads the feed and makes its page (empty when it makes none); runs on the worker thread.
    virtual QString MakePage(const QString &text, int mode, const FeedPageTexts &texts) const;
    // Waits until no page is being made: a subclass that overrides MakePage calls it when destroyed.
    void WaitForPages();

private:
    QThreadPool m_worker;
};

// The feed reader's share in the main window: the commands actOther_RSS and
// actOther_RSS_OpenAll, the feed button on the standard band with its menu pmRSS listing the
// feeds the active page announces, kept enabled exactly while the active page has feeds; the
// pages show raw feed documents as readable pages.
class FeedWindowPart : public QObject, public WindowPart {
    Q_OBJECT
public:
    // Entries of pmRSS that stay whatever the page announces carry this tag as their data.
    static constexpr int kFixedEntryTag = 1000;

    void OfferPageServices(PageServices &services) override;
    void Created(WindowContext &context) override;

    QAction *feedAction() const { return m_feed; }
    QMenu *feedMenu() const { return m_menu; }

    // Opens every feed of the active page, each inheriting the page's settings.
    void OpenAllFeeds();
    // Fills pmRSS with the active page's feeds in front of its fixed entries.
    void UpdateFeedMenu();

private:
    void openFeed(const QString &address, bool activate);
    void updateEnabled();

    FeedReader m_reader;
    QPointer<PageArea> m_pages;
    QAction *m_feed = nullptr;
    QAction *m_openAll = nullptr;
    QMenu *m_menu = nullptr;
};

}  // namespace ondrel
