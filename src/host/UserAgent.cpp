/*
 * Puts the program's product token into a web profile's user agent: AddProductToken builds the new
 * text, and ApplyUserAgent writes it to the profile only when asked and when the agent does not
 * already carry the token.
 */
#include "UserAgent.h"

#include <QRegularExpression>
#include <QWebEngineProfile>

namespace ondrel {

QString AddProductToken(const QString &agent, const QString &version) {
    const QString token = QStringLiteral("Ondrel ") + version;
    QString result = agent;
    // With version "1.2", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit" becomes "Mozilla/5.0 (X11;
    // Linux x86_64; Ondrel 1.2) AppleWebKit".
    const qsizetype close = result.indexOf(QLatin1Char(')'));
    if (close >= 0) result.insert(close, QStringLiteral("; ") + token);
    else result += QLatin1Char(' ') + token;
    // " Maxthon;" and a shell's name followed by its web address in brackets and ";".
    static const QRegularExpression otherShells(QStringLiteral(R"( Maxthon;| [^\s;()\[\]]+ \[https?://[^\]]*\];)"),
                                                QRegularExpression::CaseInsensitiveOption);
    // Runs after the insertion, so it sees the whole agent; the inserted token has no bracketed
    // address and does not match.
    result.remove(otherShells);
    return result;
}

void ApplyUserAgent(QWebEngineProfile *profile, bool addProductToken) {
    if (!profile || !addProductToken) return;
    const QString agent = profile->httpUserAgent();
    // Keeps a second call on the same profile from adding the token twice.
    if (agent.contains(QStringLiteral("Ondrel "))) return;
    profile->setHttpUserAgent(AddProductToken(agent));
}

}  // namespace ondrel
