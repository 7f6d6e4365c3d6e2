/*
 * Serves the ondrel-external scheme, which lets a page's script call into the program. A page
 * sends a GET request whose host is the token that Enrol handed out and whose path is "/call". The
 * query holds "n" for the command name and "a0" upward for the arguments. The handler finds the
 * enrolled ExternalObject by that host, turns the query into a Call, invokes the command and
 * replies with a compact JSON body. Register must run before the application object exists, and
 * InstallOn must run on each profile that serves the scheme.
 */
#include "ExternalScheme.h"

#include "EngineScripts.h"
#include "ExternalObject.h"
#include "ProgramScheme.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

#include <cmath>
#include <limits>

namespace ondrel {

namespace ExternalScheme {

namespace {

// Only a0 through a7 are read; any further arguments are ignored and do not fail the call.
constexpr int kMaxArguments = 8;
constexpr int kMaxNameLength = 64;
// An argument's text is its kind letter plus its value, so ParseCall allows one character more
// than this.
constexpr int kMaxTextLength = 65536;

SchemeTokens<ExternalObject> &enrolled() {
    static SchemeTokens<ExternalObject> pages;
    return pages;
}

// One argument as the page script wrote it: a kind letter and the value.
QVariant argumentOf(const QString &text) {
    // Each argument's kind comes from its text: "z" is null, "b1" and "b0" are flags, "s…" is a
    // string, and "n…" is a number. Any other text, or a number that does not parse or is not
    // finite, gives an invalid QVariant.
    if (text == u"z") return QVariant::fromValue(nullptr);
    if (text == u"b1" || text == u"b0") return text == u"b1";
    // A lone "s" yields an empty string.
    if (text.startsWith(u's')) return text.mid(1);
    if (text.startsWith(u'n')) {
        bool ok = false;
        const double value = text.mid(1).toDouble(&ok);
        if (ok && std::isfinite(value)) return value;
    }
    return {};
}

class Handler : public QWebEngineUrlSchemeHandler {
public:
    void requestStarted(QWebEngineUrlRequestJob *job) override {
        // The URL's host is the token, so a request from a token that was never enrolled, or whose
        // object is gone, finds nothing and is denied below.
        ExternalObject *external = enrolled().Find(job->requestUrl().host());
        Call call;
        if (!external || job->requestMethod() != "GET" || !ParseCall(job->requestUrl(), call)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        // The buffer has no parent; the connection to the job's destroyed signal deletes it once
        // the engine is done with the job.
        auto *body = new QBuffer;
        body->setData(ReplyBody(external->invoke(call.name, call.args)));
        body->open(QIODevice::ReadOnly);
        QObject::connect(job, &QObject::destroyed, body, &QObject::deleteLater);
        job->reply(QByteArrayLiteral("application/json"), body);
    }
};

}  // namespace

void Register() { ProgramScheme::Register(kName); }

bool IsRegistered() { return ProgramScheme::IsRegistered(kName); }

void InstallOn(QWebEngineProfile *profile) {
    // A single static handler serves every profile and lives until the process ends.
    static Handler handler;
    ProgramScheme::InstallOn(profile, kName, &handler);
}

QString Enrol(ExternalObject *external) { return enrolled().Enrol(external); }

QString PageScript(const QString &token) { return EngineScript(u"page-external").arg(token); }

// When this returns false, call may already hold a name or some arguments.
bool ParseCall(const QUrl &url, Call &call) {
    if (url.path() != u"/call") return false;
    const QUrlQuery query(url);
    call.name = query.queryItemValue(QStringLiteral("n"), QUrl::FullyDecoded);
    if (call.name.isEmpty() || call.name.size() > kMaxNameLength) return false;
    call.args.clear();
    for (int i = 0; i < kMaxArguments; ++i) {
        const QString key = QStringLiteral("a%1").arg(i);
        // Reading stops at the first missing index, so given a0 and a2, only a0 is taken.
        if (!query.hasQueryItem(key)) break;
        const QString text = query.queryItemValue(key, QUrl::FullyDecoded);
        // For example, "s" followed by 65536 characters (65537 in all) passes, while one character
        // more fails the whole call.
        if (text.size() > kMaxTextLength + 1) return false;
        call.args.append(argumentOf(text));
    }
    return true;
}

QByteArray ReplyBody(const QVariant &result) {
    // An invalid result gives {"ok":false}, and a result of 3.0 gives {"ok":true,"result":3}.
    QJsonObject answer{{QStringLiteral("ok"), result.isValid()}};
    if (result.isValid()) answer.insert(QStringLiteral("result"), QJsonValue::fromVariant(result));
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

}  // namespace ExternalScheme

}  // namespace ondrel
