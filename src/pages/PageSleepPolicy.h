#pragma once

#include "pages/PageListModel.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace ondrel {

class TkrWebBrowser;

// Lets the memory of the pages follow what the person looks at: a page out of sight is frozen
// after one delay and discarded after a longer one, and wakes when it is shown again (a
// discarded page loads anew with its history, title and icon kept). A page sleeps only when
// nothing of it can get lost: never while it is shown, loading, refreshing by itself, playing
// media or holding form input not yet sent, never the active page, and never when the person
// chose to keep it awake.
// It has no widgets; it reaches the engines through the page list.
class PageSleepPolicy : public QObject {
    Q_OBJECT
public:
    // Milliseconds out of sight before a page is frozen and before it is discarded; 0: never.
    struct Delays {
        qint64 freeze = 0;
        qint64 discard = 0;
    };
    using DelaySource = std::function<Delays()>;

    PageSleepPolicy(PageListModel &model, DelaySource delays, QObject *parent = nullptr);

    // The delays changed: the pages' times are judged again.
    void delaysChanged() { schedule(); }
    // Keeps the page awake (waking it) or lets it sleep again.
    void setKeepAwake(int index, bool keep);

private:
    struct Watch {
        QPointer<TkrWebBrowser> browser;
        QElapsedTimer outOfSight;  // invalid while the page is shown
        qint64 notBefore = 0;      // the clock's time before which the page is not tried again
        qint64 askedAt = -1;       // the clock's time its document was asked what sleeping would lose
    };

    void onModelChanged(const PageChange &change);
    void watch(TkrWebBrowser *browser);
    void forgetClosedPages();
    void onShownChanged(TkrWebBrowser *browser, bool shown);
    void onLifecycleChanged(TkrWebBrowser *browser, int state);
    // The sleep the page is due for now (Awake: none), judged by its time out of sight.
    PageSleep dueSleep(const TPageRec &record, const Watch &watch) const;
    // Whether the page may sleep at all now, whatever its time.
    bool maySleep(const TPageRec &record, const Watch &watch) const;
    void schedule();
    void step();
    void putToSleep(Watch &watch, PageSleep target);
    void sleepNow(TkrWebBrowser *browser, PageSleep target);
    void retryLater(Watch &watch);
    // Whether the page's document was asked and its answer may still come.
    bool asking(const Watch &watch) const;

    PageListModel &m_model;
    DelaySource m_delays;
    QHash<const TkrWebBrowser *, Watch> m_watches;
    QElapsedTimer m_clock;
    QTimer m_timer;
};

}  // namespace ondrel
