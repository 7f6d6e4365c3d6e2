#include "PageSleepPolicy.h"

#include "host/ZTWebBrowser.h"
#include "PageRules.h"

#include <algorithm>

namespace ondrel {

namespace {

// The least time between two tries of a page that could not sleep, and between two steps.
constexpr qint64 kLeastRetryMs = 1000;
constexpr qint64 kMostRetryMs = 60000;
constexpr qint64 kLeastStepMs = 100;
// A document that has not answered by then (its renderer ended, say) is asked again.
constexpr qint64 kAnswerWaitMs = 10000;

WebEngine::Lifecycle engineSleep(PageSleep sleep) {
    switch (sleep) {
    case PageSleep::Awake:
        return WebEngine::Lifecycle::Awake;
    case PageSleep::Frozen:
        return WebEngine::Lifecycle::Frozen;
    case PageSleep::Discarded:
        return WebEngine::Lifecycle::Discarded;
    }
    return WebEngine::Lifecycle::Awake;
}

PageSleep pageSleep(int engineState) {
    switch (WebEngine::Lifecycle(engineState)) {
    case WebEngine::Lifecycle::Frozen:
        return PageSleep::Frozen;
    case WebEngine::Lifecycle::Discarded:
        return PageSleep::Discarded;
    case WebEngine::Lifecycle::Awake:
        break;
    }
    return PageSleep::Awake;
}

}  // namespace

PageSleepPolicy::PageSleepPolicy(PageListModel &model, DelaySource delays, QObject *parent)
    : QObject(parent), m_model(model), m_delays(std::move(delays)) {
    m_clock.start();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PageSleepPolicy::step);
    connect(&m_model, &PageListModel::changed, this, &PageSleepPolicy::onModelChanged);
    for (int i = 0; i < m_model.count(); ++i) watch(m_model.browserAt(i));
    schedule();
}

void PageSleepPolicy::onModelChanged(const PageChange &change) {
    switch (change.kind) {
    case PageChange::Inserted:
        watch(m_model.browserAt(change.index));
        break;
    case PageChange::Removed:
        forgetClosedPages();
        break;
    case PageChange::Activated:
        break;
    case PageChange::Content:
        // A page that starts or ends a load is judged again.
        if (!(change.fields & (PageChange::State | PageChange::Sleep))) return;
        break;
    default:
        return;
    }
    schedule();
}

void PageSleepPolicy::watch(TkrWebBrowser *browser) {
    if (!browser || m_watches.contains(browser)) return;
    Watch &entry = m_watches[browser];
    entry.browser = browser;
    WebEngine *engine = browser->Engine();
    if (!engine->Shown()) entry.outOfSight.start();
    connect(engine, &WebEngine::ShownChanged, this, [this, browser](bool shown) { onShownChanged(browser, shown); });
    connect(engine, &WebEngine::LifecycleChanged, this, [this, browser](int state) { onLifecycleChanged(browser, state); });
}

void PageSleepPolicy::forgetClosedPages() {
    for (auto it = m_watches.begin(); it != m_watches.end();) {
        if (!it->browser || m_model.indexOf(it->browser) < 0) {
            if (it->browser) it->browser->Engine()->disconnect(this);
            it = m_watches.erase(it);
        } else {
            ++it;
        }
    }
}

void PageSleepPolicy::onShownChanged(TkrWebBrowser *browser, bool shown) {
    auto it = m_watches.find(browser);
    if (it == m_watches.end()) return;
    if (shown) it->outOfSight.invalidate();
    else it->outOfSight.start();
    it->notBefore = 0;
    schedule();
}

void PageSleepPolicy::onLifecycleChanged(TkrWebBrowser *browser, int state) {
    const int index = m_model.indexOf(browser);
    if (index < 0) return;
    const PageSleep sleep = pageSleep(state);
    // A page woken out of sight (asked for its document) counts as just put away.
    if (auto it = m_watches.find(browser); it != m_watches.end() && sleep == PageSleep::Awake && it->outOfSight.isValid())
        it->outOfSight.start();
    m_model.setSleep(index, sleep);  // notifies, and so schedules again
}

void PageSleepPolicy::setKeepAwake(int index, bool keep) {
    TPageRec *record = m_model.at(index);
    if (!record) return;
    if (keep) record->Browser->Engine()->SetLifecycleState(WebEngine::Lifecycle::Awake);
    m_model.setKeepAwake(index, keep);
}

bool PageSleepPolicy::maySleep(const TPageRec &record, const Watch &watch) const {
    if (!watch.outOfSight.isValid() || record.keepAwake || record.loadRequested) return false;
    // The active page is the one the person returns to (also in a minimised window).
    if (m_model.browserAt(m_model.activeIndex()) == record.Browser) return false;
    const TkrWebBrowser &browser = *record.Browser;
    // A page whose engine page was never made (it waits to be shown) holds nothing to free.
    if (!browser.Engine()->PageMade()) return false;
    // A page the person set to refresh by itself stays running.
    if (browser.AutoRefreshInterval() > 0 || browser.Busy()) return false;
    const QString address = AddressOf(record);
    return !address.isEmpty() && !IsAboutBlank(address);
}

PageSleep PageSleepPolicy::dueSleep(const TPageRec &record, const Watch &watch) const {
    const Delays delays = m_delays();
    const qint64 away = watch.outOfSight.elapsed();
    if (delays.discard > 0 && away >= delays.discard) return PageSleep::Discarded;
    if (delays.freeze > 0 && away >= delays.freeze && record.sleep == PageSleep::Awake) return PageSleep::Frozen;
    return PageSleep::Awake;
}

void PageSleepPolicy::schedule() {
    const Delays delays = m_delays();
    const qint64 now = m_clock.elapsed();
    qint64 next = -1;
    for (int i = 0; i < m_model.count(); ++i) {
        const TPageRec &record = *m_model.at(i);
        const auto it = m_watches.constFind(record.Browser);
        // A page whose document is being asked waits for the answer (notBefore).
        if (it == m_watches.cend() || !maySleep(record, *it)) continue;
        // The delays of the deeper sleeps still ahead of the page.
        qint64 delay = -1;
        if (record.sleep == PageSleep::Awake && delays.freeze > 0) delay = delays.freeze;
        if (record.sleep != PageSleep::Discarded && delays.discard > 0)
            delay = delay < 0 ? delays.discard : std::min(delay, delays.discard);
        if (delay < 0) continue;
        const qint64 wait = std::max({delay - it->outOfSight.elapsed(), it->notBefore - now, qint64(0)});
        next = next < 0 ? wait : std::min(next, wait);
    }
    if (next < 0) m_timer.stop();
    else m_timer.start(int(std::clamp(next, kLeastStepMs, qint64(24) * 3600 * 1000)));
}

void PageSleepPolicy::step() {
    const qint64 now = m_clock.elapsed();
    for (int i = 0; i < m_model.count(); ++i) {
        const TPageRec &record = *m_model.at(i);
        const auto it = m_watches.find(record.Browser);
        if (it == m_watches.end() || asking(*it) || it->notBefore > now || !maySleep(record, *it)) continue;
        const PageSleep target = dueSleep(record, *it);
        if (target == PageSleep::Awake || int(target) <= int(record.sleep)) continue;
        putToSleep(*it, target);
    }
    schedule();
}

bool PageSleepPolicy::asking(const Watch &watch) const {
    return watch.askedAt >= 0 && m_clock.elapsed() - watch.askedAt < kAnswerWaitMs;
}

void PageSleepPolicy::retryLater(Watch &watch) {
    const Delays delays = m_delays();
    qint64 retry = kMostRetryMs;
    for (const qint64 delay : {delays.freeze, delays.discard})
        if (delay > 0) retry = std::min(retry, delay);
    watch.notBefore = m_clock.elapsed() + std::max(retry, kLeastRetryMs);
}

void PageSleepPolicy::putToSleep(Watch &watch, PageSleep target) {
    TkrWebBrowser *browser = watch.browser;
    WebEngine *engine = browser->Engine();
    const auto limit = int(engine->LifecycleLimit());
    if (limit < int(target)) {
        // The engine keeps the page from sleeping this deeply (form input, a PDF document):
        // frozen is the most it may be, when freezing is wanted at all.
        const TPageRec *record = m_model.recordOf(browser);
        if (limit == int(WebEngine::Lifecycle::Frozen) && m_delays().freeze > 0 && record->sleep == PageSleep::Awake)
            target = PageSleep::Frozen;
        else {
            retryLater(watch);
            return;
        }
    }
    if (engine->LifecycleState() != WebEngine::Lifecycle::Awake) {
        // Asleep, it took no input since it was asked.
        sleepNow(browser, target);
        return;
    }
    watch.askedAt = m_clock.elapsed();
    watch.notBefore = watch.askedAt + kAnswerWaitMs;
    QPointer<TkrWebBrowser> alive(browser);
    engine->QueryActivity([this, alive, target](const PageActivity &activity) {
        if (!alive) return;
        auto it = m_watches.find(alive.data());
        if (it == m_watches.end()) return;
        it->askedAt = -1;
        it->notBefore = 0;
        const TPageRec *record = m_model.recordOf(alive);
        if (!record || !maySleep(*record, *it) || dueSleep(*record, *it) == PageSleep::Awake) {
            schedule();
            return;
        }
        if (activity.unsentInput || activity.playingMedia) retryLater(*it);
        else sleepNow(alive, target);
        schedule();
    });
}

void PageSleepPolicy::sleepNow(TkrWebBrowser *browser, PageSleep target) {
    if (!browser->Engine()->SetLifecycleState(engineSleep(target))) {
        if (auto it = m_watches.find(browser); it != m_watches.end()) retryLater(*it);
        return;
    }
    if (const int index = m_model.indexOf(browser); index >= 0) m_model.setSleep(index, target);
}

}  // namespace ondrel
