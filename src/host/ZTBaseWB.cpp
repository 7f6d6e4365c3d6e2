#include "ZTWebBrowser.h"

#include "host/QtWebEngine.h"
#include "nav/StringFunctions.h"

#include <QVBoxLayout>

namespace ondrel {

TZTBaseWB::TZTBaseWB(QWidget *parent, WebEngine *engine, QWebEngineProfile *profile) : QWidget(parent) {
    m_engine = engine ? engine : new QtWebEngine(profile);
    m_engine->setParent(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (QWidget *view = m_engine->widget()) layout->addWidget(view);
    setFocusProxy(m_engine->widget());
    connectEngine();
}

TZTBaseWB::~TZTBaseWB() {
    m_destroying = true;
    disconnect(m_engine, nullptr, this, nullptr);
}

void TZTBaseWB::connectEngine() {
    WebEngine *e = m_engine;
    connect(e, &WebEngine::BeforeNavigate2, this, [this](BeforeNavigateEvent *ev) { DoBeforeNavigate(*ev); });
    connect(e, &WebEngine::NewWindow3, this, [this](NewWindowEvent *ev) {
        if (OnNewWindow3) OnNewWindow3(this, *ev);
    });
    connect(e, &WebEngine::NavigateComplete2, this, [this](const QString &url) {
        if (OnNavigateComplete2) OnNavigateComplete2(this, url);
    });
    connect(e, &WebEngine::DocumentComplete, this, &TZTBaseWB::DoDocumentComplete);
    connect(e, &WebEngine::NavigateError, this, [this](NavigateErrorEvent *ev) {
        if (OnNavigateError) OnNavigateError(this, *ev);
    });
    connect(e, &WebEngine::TitleChange, this, &TZTBaseWB::DoTitleChange);
    connect(e, &WebEngine::StatusTextChange, this, [this](const QString &text) {
        if (OnStatusTextChange) OnStatusTextChange(this, text);
    });
    connect(e, &WebEngine::ProgressChange, this, &TZTBaseWB::DoProgressChange);
    connect(e, &WebEngine::CommandStateChange, this, &TZTBaseWB::DoCommandStateChange);
    connect(e, &WebEngine::DownloadBegin, this, &TZTBaseWB::DoDownloadBegin);
    connect(e, &WebEngine::DownloadComplete, this, [this] {
        if (OnDownloadComplete) OnDownloadComplete(this);
    });
    connect(e, &WebEngine::SetSecureLockIcon, this, &TZTBaseWB::DoSecureLockIcon);
    connect(e, &WebEngine::PrivacyImpactedStateChange, this, &TZTBaseWB::DoPrivacyImpactedStateChange);
    connect(e, &WebEngine::WindowClosing, this, [this](bool child, bool *cancel) {
        if (OnWindowClosing) OnWindowClosing(this, child, *cancel);
    });
    connect(e, &WebEngine::WindowSetLeft, this, [this](int v) {
        if (OnWindowSetLeft) OnWindowSetLeft(this, v);
    });
    connect(e, &WebEngine::WindowSetTop, this, [this](int v) {
        if (OnWindowSetTop) OnWindowSetTop(this, v);
    });
    connect(e, &WebEngine::WindowSetWidth, this, [this](int v) {
        if (OnWindowSetWidth) OnWindowSetWidth(this, v);
    });
    connect(e, &WebEngine::WindowSetHeight, this, [this](int v) {
        if (OnWindowSetHeight) OnWindowSetHeight(this, v);
    });
}

void TZTBaseWB::Navigate(const QString &url, const NavigateArgs &args) { m_engine->Navigate(QUrl(url), args); }

void TZTBaseWB::Navigate2(const QString &url, const NavigateArgs &args) { m_engine->Navigate2(QUrl(url), args); }

void TZTBaseWB::Refresh() { m_engine->Refresh(); }

void TZTBaseWB::Refresh2(int level) { m_engine->Refresh2(level); }

void TZTBaseWB::Stop() { m_engine->Stop(); }

QVariant TZTBaseWB::ExecWB(int command, int option, const QVariant &in) { return m_engine->ExecWB(command, option, in); }

QString TZTBaseWB::LocationURL() const { return m_engine->LocationURL(); }

bool TZTBaseWB::Busy() const { return m_engine->Busy(); }

bool TZTBaseWB::HasDocument() const { return m_engine->HasDocument(); }

bool TZTBaseWB::RegisterAsBrowser() const { return m_engine->RegisterAsBrowser(); }

void TZTBaseWB::SetRegisterAsBrowser(bool on) { m_engine->SetRegisterAsBrowser(on); }

QString TZTBaseWB::CurrentURL() const {
    const QString location = LocationURL();
    if (location.isEmpty() || SameTextWestern(location, u"about:blank")) return m_pendingAddress;
    return location;
}

void TZTBaseWB::DoDownloadBegin() {
    if (OnDownloadBegin) OnDownloadBegin(this);
}

void TZTBaseWB::DoTitleChange(const QString &title) {
    if (title == u"#" && m_title.endsWith(QLatin1Char('#'))) return;
    m_title = title;
    if (OnTitleChange) OnTitleChange(this, title);
}

void TZTBaseWB::DoProgressChange(int progress, int maximum) {
    if (progress == -1) m_progress = 100;
    else if (progress != 0 && maximum != 0) m_progress = qMin(100, int(qint64(progress) * 100 / maximum));
    if (OnProgressChange) OnProgressChange(this, progress, maximum);
}

void TZTBaseWB::DoCommandStateChange(int command, bool enabled) {
    if (command == WebEngine::CommandForward) m_canGoForward = enabled;
    else if (command == WebEngine::CommandBack) m_canGoBack = enabled;
    if (OnCommandStateChange) OnCommandStateChange(this, command, enabled);
}

void TZTBaseWB::DoPrivacyImpactedStateChange(bool impacted) {
    m_privacyImpacted = impacted;
    if (OnPrivacyImpactedStateChange) OnPrivacyImpactedStateChange(this, impacted);
}

void TZTBaseWB::DoSecureLockIcon(int state) {
    m_secureLockIcon = state;
    if (OnSetSecureLockIcon) OnSetSecureLockIcon(this, state);
}

void TZTBaseWB::DoBeforeNavigate(BeforeNavigateEvent &event) {
    if (event.topLevel) m_pendingAddress = event.url.toString();
    if (OnBeforeNavigate2) OnBeforeNavigate2(this, event);
}

void TZTBaseWB::DoDocumentComplete(bool topLevel, const QString &url) {
    if (OnDocumentComplete) OnDocumentComplete(this, topLevel, url);
}

}  // namespace ondrel
