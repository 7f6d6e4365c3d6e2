#pragma once

#include "common/WindowPart.h"
#include "host/HostServices.h"

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;

namespace ondrel {

class PageArea;

// Hands the browser hosts the feed page generator: raw feed documents become readable pages.
class FeedReader : public FeedPageGenerator {
public:
    bool GenerateFeedPage(const QString &text, int mode, QString &page) override;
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
