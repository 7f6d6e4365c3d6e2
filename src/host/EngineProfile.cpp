#include "EngineProfile.h"

#include "host/PageDialogs.h"
#include "host/UserAgent.h"
#include "host/ZTWebBrowser.h"

#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

namespace ondrel {

void EngineProfile::RegisterSchemes() {
    // Internal pages and the content filter's substitute bodies are served on this scheme.
    QWebEngineUrlScheme internal(QByteArrayLiteral("ondrel"));
    internal.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    internal.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(internal);
    PageDialogScheme::Register();
}

EngineProfile::EngineProfile() : m_profile(QWebEngineProfile::defaultProfile()) {}

void EngineProfile::ApplyUserAgent(bool addProductToken) { ondrel::ApplyUserAgent(m_profile, addProductToken); }

QString EngineProfile::userAgent() const { return m_profile->httpUserAgent(); }

PageHostFactory EngineProfile::pageHostFactory() const {
    QWebEngineProfile *profile = m_profile;
    return [profile](QWidget *parent) { return new TkrWebBrowser(parent, nullptr, profile); };
}

}  // namespace ondrel
