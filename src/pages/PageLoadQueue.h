#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace ondrel {

class TkrWebBrowser;

// Engine loads asked for while a list of pages opens wait until the list is in place and then
// start one per turn of the event loop, the active page's first: the engine does its work only
// from the program's own event loop, never from a nested one. The other pages wait until the
// active page's load has ended (at most kLeadMs), so that the page in view does not share the
// processor with all the others while it loads. With "load pages when shown" the background
// pages' loads wait (parked) until their page is first shown. Until its load starts, a page's
// state is the one it waits with.
class PageLoadQueue : public QObject {
    Q_OBJECT
public:
    using Load = std::function<void(TkrWebBrowser *)>;
    // How long the other pages wait at most for the active page's load to end.
    static constexpr int kLeadMs = 400;

    // What the queue asks at each turn.
    struct Context {
        // The page in view: its load goes first, and it is never parked.
        std::function<TkrWebBrowser *()> activePage;
        // True: nothing more is loaded and what waits is dropped (the program is closing).
        std::function<bool()> stopped;
        // True: background pages wait until they are shown.
        std::function<bool()> loadWhenShown;
        // A background page's load was parked; the page shows the state it waits with.
        std::function<void(TkrWebBrowser *, const QString &stateText)> parked;
    };

    explicit PageLoadQueue(Context context, QObject *parent = nullptr);
    ~PageLoadQueue() override;

    // Runs the load now, or keeps it while loads are held; replaces a load the page waits with.
    void start(TkrWebBrowser *browser, const QString &stateText, Load load);
    // Loads asked for until the matching resume() wait; the last resume schedules them.
    void hold() { ++m_holds; }
    void resume();
    // The page's waiting load goes (the page loads something else).
    void drop(const TkrWebBrowser *browser);
    // The page closed: its waiting load goes, and pages waiting behind its load go on.
    void forget(const TkrWebBrowser *browser);
    void clear() { m_waiting.clear(); }
    // The loads about to start go (the pages are stopped); parked pages keep waiting to be shown.
    void dropUnparked() {
        m_waiting.removeIf([](const Waiting &waiting) { return !waiting.parked; });
    }
    // The state the page waits with, when its load has not started.
    std::optional<QString> waitingState(const TkrWebBrowser *browser) const;
    // A parked load of the page is queued again (it is now shown); true when there was one.
    bool unpark(const TkrWebBrowser *browser);
    // The page's load ended (loaded or failed): the pages waiting behind it go on.
    void loadEnded(const TkrWebBrowser *browser);
    int size() const { return int(m_waiting.size()); }

private:
    struct Waiting {
        QPointer<TkrWebBrowser> browser;
        QString stateText;
        Load load;
        bool parked = false;
    };

    void schedule();  // one load per turn of the event loop, never two chains
    void startNext();
    void parkBackgroundLoads();
    void endLead();
    const Waiting *waitingOf(const TkrWebBrowser *browser) const;

    Context m_context;
    QList<Waiting> m_waiting;
    int m_holds = 0;
    bool m_turnScheduled = false;
    // The active page whose load the others wait for, until it ends or the timer runs out.
    QPointer<TkrWebBrowser> m_lead;
    QTimer m_leadTimer;
};

}  // namespace ondrel
