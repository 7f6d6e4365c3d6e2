#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

class QObject;
class QUrl;
class QWebEngineProfile;

namespace ondrel {

class ExternalObject;

// The page's external object reaches the program through this scheme: each call is a
// synchronous request naming the page by a token of its own, so a call answers within the
// script that makes it (a plug-in's click lasts while its script runs).
namespace ExternalScheme {

inline constexpr char kName[] = "ondrel-external";
// Registers the scheme; must run before the application object exists.
void Register();
bool IsRegistered();
// Serves the scheme on the profile (once per profile).
void InstallOn(QWebEngineProfile *profile);
// Connects a new token to a page's external object for as long as the object lives.
QString Enrol(ExternalObject *external);
// The page-world script that defines the page's external object for the given token.
QString PageScript(const QString &token);

// A call as the page sent it: the command's name and its arguments (text, number, flag or
// null). False for a request that is not a well-formed call; an argument of a kind the
// program cannot take comes as an invalid value.
struct Call {
    QString name;
    QVariantList args;
};
bool ParseCall(const QUrl &url, Call &call);
// The reply's body: whether the command ran, and its result.
QByteArray ReplyBody(const QVariant &result);

}  // namespace ExternalScheme

}  // namespace ondrel
