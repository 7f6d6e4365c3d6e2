/*
 * Runs engine loads at once, or keeps them in a list while hold() calls are not yet matched by
 * resume(). schedule() posts at most one zero-delay startNext() at a time; m_turnScheduled guards
 * against a second chain. startNext() takes the active page's unparked entry, or else the first
 * unparked one. When other unparked entries still wait behind the active page, that page becomes
 * m_lead, and the rest wait until loadEnded(), forget() or the lead timer calls endLead(), which
 * schedules again. After any other pick, the next turn is scheduled before the load runs.
 */
#include "PageLoadQueue.h"

#include "host/ZTWebBrowser.h"

#include <QTimer>

#include <algorithm>

namespace ondrel {

// The timer is single-shot and calls endLead() on timeout, so the waiting pages go on after
// kLeadMs even if the lead's end is never reported.
PageLoadQueue::PageLoadQueue(Context context, QObject *parent) : QObject(parent), m_context(std::move(context)) {
    m_leadTimer.setSingleShot(true);
    m_leadTimer.setInterval(kLeadMs);
    connect(&m_leadTimer, &QTimer::timeout, this, &PageLoadQueue::endLead);
}

PageLoadQueue::~PageLoadQueue() = default;

void PageLoadQueue::start(TkrWebBrowser *browser, const QString &stateText, Load load) {
    // Dropping first keeps at most one entry per page; a new request replaces the waiting one even
    // when it runs at once.
    drop(browser);
    if (m_holds == 0) {
        // With no holds the load runs synchronously inside this call, ahead of anything queued and
        // regardless of a running lead.
        load(browser);
        return;
    }
    m_waiting.append({browser, stateText, std::move(load)});
}

void PageLoadQueue::resume() {
    // An unmatched resume() leaves the count at zero instead of going negative, but still
    // schedules.
    if (m_holds > 0) --m_holds;
    schedule();
}

void PageLoadQueue::drop(const TkrWebBrowser *browser) {
    m_waiting.removeIf([browser](const Waiting &waiting) { return waiting.browser == browser; });
}

void PageLoadQueue::forget(const TkrWebBrowser *browser) {
    drop(browser);
    // When the closing page is the lead, the lead ends now and the pages behind it are scheduled.
    if (browser && browser == m_lead) endLead();
}

const PageLoadQueue::Waiting *PageLoadQueue::waitingOf(const TkrWebBrowser *browser) const {
    for (const Waiting &waiting : m_waiting)
        if (waiting.browser == browser) return &waiting;
    return nullptr;
}

std::optional<QString> PageLoadQueue::waitingState(const TkrWebBrowser *browser) const {
    // A null browser is not searched for, so entries whose QPointer has gone null never match it.
    if (const Waiting *waiting = browser ? waitingOf(browser) : nullptr) return waiting->stateText;
    return std::nullopt;
}

bool PageLoadQueue::unpark(const TkrWebBrowser *browser) {
    for (Waiting &waiting : m_waiting) {
        if (waiting.browser != browser || !waiting.parked) continue;
        waiting.parked = false;
        // Only one entry per page can exist (start() drops duplicates), so returning after the
        // first match is enough.
        schedule();
        return true;
    }
    return false;
}

void PageLoadQueue::loadEnded(const TkrWebBrowser *browser) {
    if (browser && browser == m_lead) endLead();
}

void PageLoadQueue::endLead() {
    m_lead = nullptr;
    m_leadTimer.stop();
    schedule();
}

void PageLoadQueue::schedule() {
    // Nothing is posted while a turn is already pending, while held, when nothing waits, or while
    // a lead runs.
    if (m_turnScheduled || m_holds > 0 || m_waiting.isEmpty() || m_lead) return;
    m_turnScheduled = true;
    // A zero-delay single shot runs startNext() from the event loop on its next turn, not nested
    // inside the caller.
    QTimer::singleShot(0, this, &PageLoadQueue::startNext);
}

void PageLoadQueue::parkBackgroundLoads() {
    const TkrWebBrowser *active = m_context.activePage();
    for (Waiting &waiting : m_waiting) {
        if (!waiting.browser || waiting.parked || waiting.browser == active) continue;
        waiting.parked = true;
        m_context.parked(waiting.browser, waiting.stateText);
    }
}

void PageLoadQueue::startNext() {
    m_turnScheduled = false;
    if (m_holds > 0 || m_lead) return;  // a list is still opening, or the active page loads first
    // Entries whose page was destroyed have a null QPointer and are removed before any choice is
    // made.
    m_waiting.removeIf([](const Waiting &waiting) { return !waiting.browser; });
    // On stop, parked entries are cleared as well.
    if (m_context.stopped()) m_waiting.clear();
    if (m_context.loadWhenShown()) parkBackgroundLoads();
    const TkrWebBrowser *active = m_context.activePage();
    qsizetype next = -1;
    // Example: for [A, B(active), C], next becomes 0 at A and then 1 at B, and C does not replace
    // it, so B is taken.
    for (qsizetype i = 0; i < m_waiting.size(); ++i) {
        if (m_waiting.at(i).parked) continue;
        if (next < 0 || m_waiting.at(i).browser == active) next = i;
    }
    if (next < 0) return;
    // The entry leaves the list before its load runs, so a start() for the same page made from
    // inside the load is not dropped.
    const Waiting waiting = m_waiting.takeAt(next);
    const bool othersWait = std::any_of(m_waiting.cbegin(), m_waiting.cend(), [](const Waiting &w) { return !w.parked; });
    // Only unparked entries count as waiting. If none are left, nothing is scheduled and the queue
    // idles until start(), unpark() or resume().
    if (othersWait && waiting.browser == active) {
        m_lead = waiting.browser;
        m_leadTimer.start();
    } else if (othersWait) {
        schedule();
    }
    waiting.load(waiting.browser);
}

}  // namespace ondrel
