// The page's lifecycle on Qt WebEngine: freezing, discarding and waking the page.

#include "EngineScripts.h"
#include "QtWebEngine.h"

namespace ondrel {

namespace {

QWebEnginePage::LifecycleState engineState(WebEngine::Lifecycle state) {
    switch (state) {
    case WebEngine::Lifecycle::Awake:
        return QWebEnginePage::LifecycleState::Active;
    case WebEngine::Lifecycle::Frozen:
        return QWebEnginePage::LifecycleState::Frozen;
    case WebEngine::Lifecycle::Discarded:
        return QWebEnginePage::LifecycleState::Discarded;
    }
    return QWebEnginePage::LifecycleState::Active;
}

WebEngine::Lifecycle programState(QWebEnginePage::LifecycleState state) {
    switch (state) {
    case QWebEnginePage::LifecycleState::Active:
        return WebEngine::Lifecycle::Awake;
    case QWebEnginePage::LifecycleState::Frozen:
        return WebEngine::Lifecycle::Frozen;
    case QWebEnginePage::LifecycleState::Discarded:
        return WebEngine::Lifecycle::Discarded;
    }
    return WebEngine::Lifecycle::Awake;
}

}  // namespace

void QtWebEngine::connectLifecycle() {
    connect(m_page, &QWebEnginePage::lifecycleStateChanged, this,
            [this](QWebEnginePage::LifecycleState state) { emit LifecycleChanged(int(programState(state))); });
    connect(m_page, &QWebEnginePage::visibleChanged, this, &QtWebEngine::ShownChanged);
}

WebEngine::Lifecycle QtWebEngine::LifecycleState() const {
    return m_page ? programState(m_page->lifecycleState()) : Lifecycle::Awake;
}

WebEngine::Lifecycle QtWebEngine::LifecycleLimit() const {
    // The engine's own word counts what it knows (visible, loading, audible, capturing, an
    // opener's page in the same process, form input); a page that ended has nothing to keep.
    // A page not made yet holds nothing that sleeping would free.
    if (!m_page || !m_goneUrl.isEmpty() || m_loadingGonePage || m_fullScreen) return Lifecycle::Awake;
    return programState(m_page->recommendedState());
}

bool QtWebEngine::SetLifecycleState(Lifecycle state) {
    if (state == LifecycleState()) return true;
    if (!m_page) return false;
    if (state != Lifecycle::Awake && (m_page->isVisible() || int(state) > int(LifecycleLimit()))) return false;
    m_page->setLifecycleState(engineState(state));
    return LifecycleState() == state;
}

bool QtWebEngine::Shown() const { return m_page ? m_page->isVisible() : m_standIn && m_standIn->isVisible(); }

void QtWebEngine::QueryActivity(ActivityCallback done) {
    if (!done) return;
    if (!m_page || LifecycleState() != Lifecycle::Awake) {
        // Asleep, it was asked before it slept and took no input since; a page not made yet
        // holds no document.
        done({});
        return;
    }
    const bool audible = m_page->recentlyAudible();
    m_page->runJavaScript(EngineScript(u"page-activity"), kProgramWorld, [audible, done](const QVariant &result) {
        const QVariantMap map = result.toMap();
        // A document that cannot answer is kept awake: nothing of it may get lost.
        if (map.isEmpty()) done({true, true});
        else
            done({map.value(QStringLiteral("unsentInput")).toBool(),
                  audible || map.value(QStringLiteral("playingMedia")).toBool()});
    });
}

void QtWebEngine::wakeIfFrozen() {
    if (m_page && m_page->lifecycleState() == QWebEnginePage::LifecycleState::Frozen)
        m_page->setLifecycleState(QWebEnginePage::LifecycleState::Active);
}

void QtWebEngine::whenDocumentHere(std::function<void()> task) {
    if (m_page->lifecycleState() != QWebEnginePage::LifecycleState::Discarded) {
        wakeIfFrozen();
        task();
        return;
    }
    m_afterWaking.append(std::move(task));
    // Waking a discarded page loads its current entry again.
    m_page->setLifecycleState(QWebEnginePage::LifecycleState::Active);
}

}  // namespace ondrel
