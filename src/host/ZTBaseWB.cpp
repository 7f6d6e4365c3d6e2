/*
 * TZTBaseWB is a widget around one WebEngine: it takes the given engine or makes a QtWebEngine for
 * the profile, owns it, and lays a permission bar above the engine's view. Engine signals reach
 * the optional On… callbacks, some through virtual Do… methods that first record state (title,
 * progress, back/forward, lock, privacy, pending address) and that subclasses override. A
 * permission request is answered at once when the widget refuses permissions or an answer is
 * remembered. Otherwise it is queued by origin and kind and shown one at a time until
 * AnswerPermission settles the head. Navigation and queries go straight to the engine, except the
 * properties command.
 */
#include "ZTWebBrowser.h"

#include "host/PageProperties.h"
#include "host/QtWebEngine.h"
#include "nav/StringFunctions.h"

#include "i18n/Messages.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ondrel {

TZTBaseWB::TZTBaseWB(QWidget *parent, WebEngine *engine, QWebEngineProfile *profile) : QWidget(parent) {
    m_engine = engine ? engine : new QtWebEngine(profile);
    // The engine becomes a child of this widget whether it was passed in or made here, so it is
    // deleted with the widget.
    m_engine->setParent(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    createPermissionBar();
    layout->addWidget(m_permissionBar);
    // The view, when there is one, sits below the bar and receives the focus given to this widget.
    if (QWidget *view = m_engine->widget()) layout->addWidget(view);
    setFocusProxy(m_engine->widget());
    connectEngine();
}

TZTBaseWB::~TZTBaseWB() {
    m_destroying = true;
    // The engine is deleted as a child only after this body runs; cutting its connections first
    // keeps its signals from reaching handlers of an object already being torn down.
    disconnect(m_engine, nullptr, this, nullptr);
}

void TZTBaseWB::connectEngine() {
    WebEngine *e = m_engine;
    // Events go by pointer so that a handler's changes (cancel, openIn) are read by the emitter
    // once the signal returns, which needs a direct, same-thread call.
    connect(e, &WebEngine::BeforeNavigate2, this, [this](BeforeNavigateEvent *ev) { DoBeforeNavigate(*ev); });
    connect(e, &WebEngine::NewWindow3, this, [this](NewWindowEvent *ev) { DoNewWindow(*ev); });
    connect(e, &WebEngine::NavigateComplete2, this, [this](const QString &url) {
        if (OnNavigateComplete2) OnNavigateComplete2(this, url);
    });
    // Connecting to the virtual member lets a subclass's override run, as TZTAdvBrowser's does.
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
    connect(e, &WebEngine::PermissionRequested, this, &TZTBaseWB::onPermissionRequested);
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
    connect(e, &WebEngine::WindowMoveTo, this, [this](int a, int b) {
        if (OnWindowMoveTo) OnWindowMoveTo(this, a, b);
    });
    connect(e, &WebEngine::WindowMoveBy, this, [this](int a, int b) {
        if (OnWindowMoveBy) OnWindowMoveBy(this, a, b);
    });
    connect(e, &WebEngine::WindowResizeTo, this, [this](int a, int b) {
        if (OnWindowResizeTo) OnWindowResizeTo(this, a, b);
    });
    connect(e, &WebEngine::WindowResizeBy, this, [this](int a, int b) {
        if (OnWindowResizeBy) OnWindowResizeBy(this, a, b);
    });
    connect(e, &WebEngine::FullScreenRequested, this, [this](bool on, bool *accept) {
        if (OnFullScreen) OnFullScreen(this, on, *accept);
    });
}

namespace {

QString originOf(const QUrl &url) {
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

// The wording of each kind for the prompt; Unknown gets an empty text.
QString permissionText(PagePermission permission) {
    switch (permission) {
    case PagePermission::Location:
        return Msg("CKR_PermissionLocation");
    case PagePermission::Notifications:
        return Msg("CKR_PermissionNotifications");
    case PagePermission::Camera:
        return Msg("CKR_PermissionCamera");
    case PagePermission::Microphone:
        return Msg("CKR_PermissionMicrophone");
    case PagePermission::CameraAndMicrophone:
        return Msg("CKR_PermissionCameraMicrophone");
    case PagePermission::ScreenSharing:
        return Msg("CKR_PermissionScreen");
    case PagePermission::Unknown:
        break;
    }
    return QString();
}

}  // namespace

void TZTBaseWB::createPermissionBar() {
    m_permissionBar = new QWidget(this);
    m_permissionBar->setObjectName(QStringLiteral("permissionBar"));
    m_permissionBar->setAutoFillBackground(true);
    m_permissionText = new QLabel(m_permissionBar);
    m_permissionText->setObjectName(QStringLiteral("permissionText"));
    // An origin in the text is shown as written, never read as rich text.
    m_permissionText->setTextFormat(Qt::PlainText);
    m_permissionRemember = new QCheckBox(m_permissionBar);
    m_permissionRemember->setObjectName(QStringLiteral("permissionRemember"));
    auto *allow = new QPushButton(m_permissionBar);
    allow->setObjectName(QStringLiteral("permissionAllow"));
    auto *deny = new QPushButton(m_permissionBar);
    deny->setObjectName(QStringLiteral("permissionDeny"));
    connect(allow, &QPushButton::clicked, this, [this] { AnswerPermission(true); });
    connect(deny, &QPushButton::clicked, this, [this] { AnswerPermission(false); });
    auto *row = new QHBoxLayout(m_permissionBar);
    row->setContentsMargins(6, 3, 6, 3);
    row->addWidget(m_permissionText, 1);
    row->addWidget(m_permissionRemember);
    row->addWidget(allow);
    row->addWidget(deny);
    showPermissionBarTexts();
    // The button texts follow a change of the installed message table.
    if (MessageTable *table = InstalledMessageTable())
        connect(table, &MessageTable::changed, this, &TZTBaseWB::showPermissionBarTexts);
    // The bar stays hidden until a request is queued.
    m_permissionBar->hide();
}

void TZTBaseWB::showPermissionBarTexts() {
    m_permissionRemember->setText(Msg("CKR_PermissionRemember"));
    // Relies on the object names given to the buttons in createPermissionBar.
    m_permissionBar->findChild<QPushButton *>(QStringLiteral("permissionAllow"))->setText(Msg("CKR_PermissionAllow"));
    m_permissionBar->findChild<QPushButton *>(QStringLiteral("permissionDeny"))->setText(Msg("CKR_PermissionDeny"));
}

void TZTBaseWB::onPermissionRequested(const QUrl &origin, int permission) {
    // A widget that refuses permissions denies every request without showing the bar or consulting
    // the memory.
    if (RefusesPermissions()) {
        m_engine->AnswerPermission(origin, permission, false);
        return;
    }
    const QString name = PermissionName(PagePermission(permission));
    // No remembered answer for this origin and kind leaves the request to the person.
    if (m_permissionMemory) {
        if (const std::optional<bool> answer = m_permissionMemory->Remembered(originOf(origin), name)) {
            m_engine->AnswerPermission(origin, permission, *answer);
            return;
        }
    }
    const QPair<QUrl, int> request{origin, permission};
    // The same origin asking for the same kind again is queued once. The head is then shown again,
    // which also clears the Remember box.
    if (!m_permissionQueue.contains(request)) m_permissionQueue.append(request);
    showNextPermission();
}

void TZTBaseWB::showNextPermission() {
    // No request left: the bar goes.
    if (m_permissionQueue.isEmpty()) {
        m_permissionBar->hide();
        return;
    }
    const auto &[origin, permission] = m_permissionQueue.first();
    m_permissionText->setText(Msg("CKR_PermissionAsk").arg(originOf(origin), permissionText(PagePermission(permission))));
    m_permissionRemember->setChecked(false);
    m_permissionBar->show();
}

void TZTBaseWB::AnswerPermission(bool allow) {
    if (m_permissionQueue.isEmpty()) return;
    // Taken by value, because takeFirst removes the entry; the answer is stored only when Remember
    // is ticked and a memory exists.
    const auto [origin, permission] = m_permissionQueue.takeFirst();
    if (m_permissionRemember->isChecked() && m_permissionMemory)
        m_permissionMemory->Remember(originOf(origin), PermissionName(PagePermission(permission)), allow);
    m_engine->AnswerPermission(origin, permission, allow);
    // Shows the next waiting request, or hides the bar when none is left.
    showNextPermission();
}

void TZTBaseWB::Navigate(const QString &url, const NavigateArgs &args) { m_engine->Navigate(QUrl(url), args); }

void TZTBaseWB::Navigate2(const QString &url, const NavigateArgs &args) { m_engine->Navigate2(QUrl(url), args); }

void TZTBaseWB::Refresh() { m_engine->Refresh(); }

void TZTBaseWB::Refresh2(int level) { m_engine->Refresh2(level); }

void TZTBaseWB::Stop() { m_engine->Stop(); }

QVariant TZTBaseWB::ExecWB(int command, int option, const QVariant &in) {
    // The engine has no properties box: the program shows its own.
    if (command == WebEngine::CmdProperties) {
        // The engine is not asked; the call answers true once the program's own dialog has been
        // shown.
        PagePropertiesDialog::ShowFor(*this);
        return true;
    }
    return m_engine->ExecWB(command, option, in);
}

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
    // A "#" title arriving after a title ending in "#" is ignored: "Page#" then "#" keeps "Page#"
    // and calls no callback.
    if (title == u"#" && m_title.endsWith(QLatin1Char('#'))) return;
    m_title = title;
    if (OnTitleChange) OnTitleChange(this, title);
}

void TZTBaseWB::DoProgressChange(int progress, int maximum) {
    // -1 means finished, giving 100. Otherwise 512 of 1024 gives 50, computed in 64 bits and
    // capped at 100. A progress or maximum of 0 keeps the last value, and the callback still gets
    // the raw numbers.
    if (progress == -1) m_progress = 100;
    else if (progress != 0 && maximum != 0) m_progress = qMin(100, int(qint64(progress) * 100 / maximum));
    if (OnProgressChange) OnProgressChange(this, progress, maximum);
}

void TZTBaseWB::DoCommandStateChange(int command, bool enabled) {
    // Records whether forward and back are possible; other commands only reach the callback.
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
    // Only top-level addresses are recorded, before the callback runs, so a cancelled navigation
    // still leaves its address for CurrentURL.
    if (event.topLevel) m_pendingAddress = event.url.toString();
    if (OnBeforeNavigate2) OnBeforeNavigate2(this, event);
}

void TZTBaseWB::DoNewWindow(NewWindowEvent &event) {
    if (OnNewWindow3) OnNewWindow3(this, event);
}

void TZTBaseWB::DoDocumentComplete(bool topLevel, const QString &url) {
    if (OnDocumentComplete) OnDocumentComplete(this, topLevel, url);
}

}  // namespace ondrel
