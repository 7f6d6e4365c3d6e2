#include "EngineProfile.h"

#include "host/PageDialogs.h"
#include "host/EngineDownloads.h"
#include "host/UserAgent.h"
#include "host/ZTWebBrowser.h"

#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

#include <QHash>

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
}

EngineProfile::EngineProfile() : m_profile(QWebEngineProfile::defaultProfile()) {
    QObject::connect(m_profile, &QWebEngineProfile::downloadRequested, &m_downloads,
                     [this](QWebEngineDownloadRequest *request) { HandleDownloadRequest(m_downloads, request); });
    profiles().insert(m_profile, this);
}

EngineProfile::~EngineProfile() {
    if (profiles().value(m_profile) == this) profiles().remove(m_profile);
}

EngineProfile *EngineProfile::For(const QWebEngineProfile *profile) { return profiles().value(profile); }

void EngineProfile::ApplyUserAgent(bool addProductToken) { ondrel::ApplyUserAgent(m_profile, addProductToken); }

QString EngineProfile::userAgent() const { return m_profile->httpUserAgent(); }

PageHostFactory EngineProfile::pageHostFactory() const {
    QWebEngineProfile *profile = m_profile;
    PermissionMemory *const *permissions = &m_permissions;
    return [profile, permissions](QWidget *parent) {
        auto *browser = new TkrWebBrowser(parent, nullptr, profile);
        browser->SetPermissionMemory(*permissions);
        return browser;
    };
}

}  // namespace ondrel
