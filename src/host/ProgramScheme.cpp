/*
 * Registers a program scheme as secure, CORS-enabled and outside content security policy, using
 * host syntax, and installs its handler on a profile. Registering must come first, because a
 * profile only gets a handler for a registered name.
 */
#include "ProgramScheme.h"

#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

namespace ondrel::ProgramScheme {

void Register(const char *name) {
    QWebEngineUrlScheme scheme{QByteArray(name)};
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                    QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
    QWebEngineUrlScheme::registerScheme(scheme);
}

bool IsRegistered(const char *name) { return QWebEngineUrlScheme::schemeByName(QByteArray(name)).name() == QByteArray(name); }

void InstallOn(QWebEngineProfile *profile, const char *name, QWebEngineUrlSchemeHandler *handler) {
    // A profile that already has a handler for this name keeps it, so repeated calls install once.
    if (IsRegistered(name) && !profile->urlSchemeHandler(QByteArray(name)))
        profile->installUrlSchemeHandler(QByteArray(name), handler);
}

}  // namespace ondrel::ProgramScheme
