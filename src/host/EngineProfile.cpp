#include "EngineProfile.h"

#include "ExternalScheme.h"

#include <QWebEnginePage>

#include "nav/UrlFunctions.h"

#include "host/ContentInterceptor.h"
#include "nav/ConnectionState.h"

#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include "host/PageDialogs.h"
#include "host/EngineDownloads.h"
#include "host/UserAgent.h"
#include "host/ZTWebBrowser.h"

#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlScheme>

#include <QHash>

#include <algorithm>
#include <memory>

namespace ondrel {

namespace {
QHash<const QWebEngineProfile *, EngineProfile *> &profiles() {
    static QHash<const QWebEngineProfile *, EngineProfile *> map;
    return map;
}
}  // namespace

void EngineProfile::RegisterSchemes() {
    // Internal pages and the content filter's substitute bodies are served on this scheme.
    QWebEngineUrlScheme internal(QByteArrayLiteral("ondrel"));
    internal.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    internal.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(internal);
    PageDialogScheme::Register();
    ExternalScheme::Register();
    ContentInterceptor::RegisterScheme();
}

namespace {
QPointer<QWebEngineProfile> &sharedProfile() {
    static QPointer<QWebEngineProfile> shared;
    return shared;
}
}  // namespace

void EngineProfile::ReleaseSharedProfile() { delete sharedProfile().data(); }

QWebEngineProfile *EngineProfile::SharedProfile() {
    QPointer<QWebEngineProfile> &shared = sharedProfile();
    if (shared) return shared;
    const QString storage =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/ondrel/engine");
    // The engine's files serve one process at a time: a second instance of the program (started
    // with -new) browses with a profile of its own that keeps nothing, rather than spoil them.
    static std::unique_ptr<QLockFile> lock;
    if (!lock) {
        QDir().mkpath(storage);
        lock = std::make_unique<QLockFile>(storage + QStringLiteral("/ondrel.lock"));
        if (!lock->tryLock(0)) {
            shared = new QWebEngineProfile(QCoreApplication::instance());
            return shared;
        }
    }
    // A named profile keeps its data; the engine's default profile forgets everything at exit.
    shared = new QWebEngineProfile(QStringLiteral("Default"), QCoreApplication::instance());
    shared->setPersistentStoragePath(storage);
    shared->setCachePath(EngineCachePath());
    shared->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    shared->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    return shared;
}

void EngineProfile::LimitRendererProcesses(int limit) {
    if (limit <= 0) return;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.contains("--renderer-process-limit")) return;  // the user's own choice wins
    // Cross-site pages keep their own processes: the engine isolates sites whatever the limit.
    if (!flags.contains("--site-per-process")) flags += " --site-per-process";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --renderer-process-limit=" + QByteArray::number(limit)).trimmed());
}

namespace {
const char *const kFlagsVariable = "QTWEBENGINE_CHROMIUM_FLAGS";
// The engine's switches as the process found them, before the proxy was added.
struct FlagsBeforeProxy {
    bool recorded = false;
    bool wasSet = false;
    QByteArray value;
};
FlagsBeforeProxy &flagsBeforeProxy() {
    static FlagsBeforeProxy before;
    return before;
}
}  // namespace

QProcessEnvironment EngineProfile::RestartEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const FlagsBeforeProxy &before = flagsBeforeProxy();
    if (!before.recorded) return environment;
    if (before.wasSet) environment.insert(QLatin1String(kFlagsVariable), QString::fromLocal8Bit(before.value));
    else environment.remove(QLatin1String(kFlagsVariable));
    return environment;
}

void EngineProfile::SetStartProxy(ProxyKind kind, const QString &server, const QString &bypass) {
    FlagsBeforeProxy &before = flagsBeforeProxy();
    if (!before.recorded) before = {true, qEnvironmentVariableIsSet(kFlagsVariable), qgetenv(kFlagsVariable)};
    QByteArray flags = qgetenv(kFlagsVariable);
    if (flags.contains("--proxy-server") || flags.contains("--no-proxy-server") || flags.contains("--proxy-pac-url")) return;
    const auto blankFree = [](const QString &text) {
        return std::none_of(text.cbegin(), text.cend(),
                            [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; });
    };
    // The engine's own switches; Qt Network's proxy settings stay untouched, since setting any
    // of them makes the engine follow Qt Network instead of its switches.
    switch (kind) {
    case ProxyKind::System:
        return;  // the engine follows the desktop's settings by itself
    case ProxyKind::Direct:
        flags += " --no-proxy-server";
        break;
    case ProxyKind::Server:
        if (server.isEmpty() || !blankFree(server) || !blankFree(bypass)) return;
        flags += " --proxy-server=" + server.toUtf8();
        if (!bypass.isEmpty()) flags += " --proxy-bypass-list=" + bypass.toUtf8();
        break;
    }
    qputenv(kFlagsVariable, flags.trimmed());
}

QString EngineProfile::EngineVersion() {
    return QStringLiteral("Qt WebEngine %1 (Chromium %2)")
        .arg(QLatin1String(qWebEngineVersion()), QLatin1String(qWebEngineChromiumVersion()));
}

EngineProfile::EngineProfile() : m_profile(SharedProfile()) {
    QObject::connect(m_profile, &QWebEngineProfile::downloadRequested, &m_downloads, [this](QWebEngineDownloadRequest *request) {
        // A restricted site downloads nothing without asking. The request's page is not asked:
        // the engine's page() reads a page that may be gone already (a download typed into a new
        // page that becomes a blank one) and crashes.
        const bool restricted = m_zoneLookup && m_zoneLookup(request->url()) == TZTCustomWB::kRestrictedZone;
        HandleDownloadRequest(m_downloads, request, restricted);
    });
    profiles().insert(m_profile, this);
    // Working offline (the File menu, the status bar) switches the pages' network access.
    ensureInterceptor();
    const ConnectionState &connection = ConnectionState::Instance();
    m_interceptor->setOffline(connection.WorkingOffline());
    m_offlineConnection =
        QObject::connect(&connection, &ConnectionState::changed, m_profile,
                         [interceptor = m_interceptor.get()](bool offline) { interceptor->setOffline(offline); });
}

EngineProfile::~EngineProfile() {
    if (profiles().value(m_profile) == this) profiles().remove(m_profile);
    QObject::disconnect(m_offlineConnection);
    // At the process's end the application may have deleted the shared profile already.
    if (m_interceptor && sharedProfile().data() == m_profile) m_profile->setUrlRequestInterceptor(nullptr);
}

void EngineProfile::ensureInterceptor() {
    if (m_interceptor) return;
    m_interceptor = std::make_unique<ContentInterceptor>();
    m_interceptor->installOn(m_profile);
}

void EngineProfile::setRequestFilter(RequestFilter *filter) {
    ensureInterceptor();
    m_interceptor->setFilter(filter);
}

void EngineProfile::setDocumentScript(const QString &name, const QString &source) {
    QWebEngineScriptCollection *scripts = m_profile->scripts();
    for (const QWebEngineScript &old : scripts->find(name)) scripts->remove(old);
    if (source.isEmpty()) return;
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    scripts->insert(script);
}

void EngineProfile::setAddOns(const QList<AddOn> &addOns) {
    static const QString prefix = QStringLiteral("ondrel-addon:");
    QWebEngineScriptCollection *scripts = m_profile->scripts();
    for (const QWebEngineScript &old : scripts->toList())
        if (old.name().startsWith(prefix)) scripts->remove(old);
    for (const AddOn &addOn : addOns) {
        // The engine's own metadata block carries the match patterns; its matching decides.
        QString header = QStringLiteral("// ==UserScript==\n");
        for (const QString &match : addOn.matches) header += QStringLiteral("// @match ") + match + u'\n';
        header += QStringLiteral("// ==/UserScript==\n");
        QWebEngineScript script;
        script.setSourceCode(header + addOn.source);
        script.setName(prefix + addOn.name);
        static constexpr QWebEngineScript::InjectionPoint points[] = {
            QWebEngineScript::DocumentCreation, QWebEngineScript::DocumentReady, QWebEngineScript::Deferred};
        script.setInjectionPoint(points[addOn.runAt]);
        script.setWorldId(QWebEngineScript::UserWorld);
        script.setRunsOnSubFrames(false);
        scripts->insert(script);
    }
}

EngineProfile *EngineProfile::For(const QWebEngineProfile *profile) { return profiles().value(profile); }

void EngineProfile::ClearHttpCache() {
    m_profile->clearHttpCache();
    m_cacheCleared.start();
}

bool EngineProfile::CacheClearedRecently() const {
    constexpr qint64 kRenewalMs = 10000;
    return m_cacheCleared.isValid() && m_cacheCleared.elapsed() < kRenewalMs;
}

void EngineProfile::DeleteAllCookies() { m_profile->cookieStore()->deleteAllCookies(); }

void EngineProfile::ClearVisitedLinks() { m_profile->clearAllVisitedLinks(); }

void EngineProfile::ApplyUserAgent(bool addProductToken) { ondrel::ApplyUserAgent(m_profile, addProductToken); }

QString EngineProfile::userAgent() const { return m_profile->httpUserAgent(); }

PageHostFactory EngineProfile::pageHostFactory() const {
    QWebEngineProfile *profile = m_profile;
    PermissionMemory *const *permissions = &m_permissions;
    const ImageClickHandler *imageShiftClick = &m_imageShiftClick;
    const ZoneLookup *zoneLookup = &m_zoneLookup;
    const ImageCtrlClickHandler *imageCtrlClick = &m_imageCtrlClick;
    return [profile, permissions, imageShiftClick, zoneLookup, imageCtrlClick](QWidget *parent) {
        auto *browser = new TkrWebBrowser(parent, nullptr, profile);
        browser->SetPermissionMemory(*permissions);
        browser->OnImageShiftClick = [imageShiftClick](TZTCustomWB *, const QString &imageUrl) {
            return *imageShiftClick && (*imageShiftClick)(imageUrl);
        };
        browser->ZoneOf = [zoneLookup](const QUrl &address) { return *zoneLookup ? (*zoneLookup)(address) : -1; };
        browser->OnImageCtrlClick = [imageCtrlClick](TZTCustomWB *page, const QString &imageUrl) {
            if (*imageCtrlClick) (*imageCtrlClick)(page, imageUrl);
        };
        return browser;
    };
}

}  // namespace ondrel
