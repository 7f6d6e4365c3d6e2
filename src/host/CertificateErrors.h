#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QUrl>

class QObject;

namespace ondrel {

// The certificates a person chose to accept despite their errors, per host, for this run
// only: nothing here is ever written anywhere. One set per engine profile, so a new profile
// (a new run) asks again.
class CertificateExceptions {
public:
    // The set of the profile; made on first use and gone with the profile.
    static CertificateExceptions &ForProfile(QObject *profile);

    // errorCode: the engine's error that the certificate was accepted despite.
    void Allow(const QString &host, const QByteArray &fingerprint, int errorCode = 0);
    bool IsAllowed(const QString &host, const QByteArray &fingerprint) const;
    // Whether any certificate of the host was accepted despite an error.
    bool HasException(const QString &host) const;
    // The error the host's certificate was last accepted despite; 0 when none is known.
    int ErrorOf(const QString &host) const { return m_errors.value(host.toLower()); }

private:
    QHash<QString, QSet<QByteArray>> m_allowed;  // host in lower case to SHA-256 of the leaf certificate
    QHash<QString, int> m_errors;
};

// A top-level page refused for its certificate, as its warning page shows it.
struct CertificateWarning {
    QUrl url;
    int errorCode = 0;       // the engine's negative network error code
    QString errorName;       // the engine's name of the error ("net::ERR_CERT_...")
    QByteArray fingerprint;  // of the certificate that was refused
    bool overridable = true;
    QString nonce;  // tells the warning's own links from any page's

    bool active() const { return !url.isEmpty(); }
    // What a link of the warning page asks for, or None for any other address.
    enum class Action { None, GoBack, Proceed };
    Action ActionOf(const QUrl &target) const;
    QUrl ActionUrl(Action action) const;
};

// The program's own text for an engine error code (a key of the message table).
const char *CertificateErrorMessageKey(int errorCode);

// The script (for the program's own world) that puts the warning in place of the engine's
// error document and focuses its "go back" link.
QString CertificateWarningScript(const CertificateWarning &warning);

// Whether a console message of the engine reports insecure content asked for by a secure
// page. The engine upgrades such images and media to https and blocks the rest before any
// request is made, so its message is the only word of it.
bool IsMixedContentMessage(const QString &message);

}  // namespace ondrel
