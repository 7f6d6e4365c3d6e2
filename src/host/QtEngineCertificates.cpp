#include "QtWebEngine.h"

#include <QCryptographicHash>
#include <QTimer>
#include <QUuid>
#include <QWebEngineCertificateError>
#include <QWebEngineHistory>
#include <QWebEngineProfile>

// Certificate errors and the lock: what the person accepted goes through, everything else is
// refused, and a refused page shows the program's warning.

namespace ondrel {

namespace {

// What identifies the certificate a site showed: the SHA-256 of its own certificate.
QByteArray fingerprintOf(const QWebEngineCertificateError &error) {
    const QList<QSslCertificate> chain = error.certificateChain();
    if (chain.isEmpty()) return QByteArrayLiteral("no-certificate:") + QByteArray::number(int(error.type()));
    return QCryptographicHash::hash(chain.first().toDer(), QCryptographicHash::Sha256).toHex();
}

}  // namespace

bool QtWebEngine::SameDocument(const QUrl &a, const QUrl &b) {
    return !a.isEmpty() && a.adjusted(QUrl::RemoveFragment) == b.adjusted(QUrl::RemoveFragment);
}

void QtWebEngine::updateSecureLock() {
    const int state = currentSecureLock();
    if (state == m_secureLock) return;
    m_secureLock = state;
    emit SetSecureLockIcon(state);
}

int QtWebEngine::CertificateErrorShown() const {
    if (m_certificateWarning.active()) return m_certificateWarning.errorCode;
    if (!m_page) return 0;
    const QUrl url = m_page->url();
    if (SameDocument(m_refusedCertificate.url, url)) return m_refusedCertificate.errorCode;
    if (currentSecureLock() != LockCertificateError || url.scheme() != u"https") return 0;
    return certificateExceptions().ErrorOf(url.host());
}

CertificateExceptions &QtWebEngine::certificateExceptions() const { return CertificateExceptions::ForProfile(m_profile); }

int QtWebEngine::currentSecureLock() const {
    const QUrl url = m_page->url();
    if (m_certificateWarning.active() || SameDocument(m_refusedCertificate.url, url)) return LockCertificateError;
    // Encrypted only when the document itself came over https; during its load nothing is known.
    if (url.scheme() != u"https" || m_loadFailed || !m_loadSucceeded) return LockUnsecure;
    if (certificateExceptions().HasException(url.host())) return LockCertificateError;
    return m_mixedContent ? LockMixed : LockSecure;
}

void QtWebEngine::onCertificateError(QWebEngineCertificateError &error) {
    // Only what the person accepted for this host in this run goes through; everything else
    // is refused, and a refused page (not a part of one) shows the warning once its load fails.
    const QUrl url = error.url();
    const QByteArray fingerprint = fingerprintOf(error);
    if (certificateExceptions().IsAllowed(url.host(), fingerprint)) {
        error.acceptCertificate();
        return;
    }
    error.rejectCertificate();
    const bool topLevel = SameDocument(url, m_requestWatch.url) || SameDocument(url, m_lastMainFrameUrl);
    if (!topLevel) return;
    m_refusedCertificate = {};
    m_refusedCertificate.url = url;
    m_refusedCertificate.errorCode = int(error.type());
    m_refusedCertificate.fingerprint = fingerprint;
    m_refusedCertificate.overridable = error.isOverridable();
    m_refusedCertificate.nonce = QUuid::createUuid().toString(QUuid::Id128);
}

void QtWebEngine::showCertificateWarning(const QUrl &failedUrl, const QString &errorName) {
    if (!m_refusedCertificate.active() || !SameDocument(m_refusedCertificate.url, failedUrl)) return;
    m_certificateWarning = std::exchange(m_refusedCertificate, {});
    m_certificateWarning.errorName = errorName;
    // The engine's error document stays the page's entry (its address, back and reload work
    // as for any failed page); its content becomes the program's warning.
    RunIsolatedScript(CertificateWarningScript(m_certificateWarning));
    updateSecureLock();
}

bool QtWebEngine::onCertificateWarningLink(const QUrl &url) {
    const CertificateWarning::Action action = m_certificateWarning.ActionOf(url);
    if (action == CertificateWarning::Action::None) return false;
    const CertificateWarning warning = m_certificateWarning;
    // Acted on later: the engine is still in the middle of this navigation.
    QTimer::singleShot(0, this, [this, action, warning] {
        if (action == CertificateWarning::Action::Proceed) {
            certificateExceptions().Allow(warning.url.host(), warning.fingerprint, warning.errorCode);
            Navigate(warning.url);
        } else if (m_page->history()->canGoBack()) {
            m_page->history()->back();
        } else {
            Navigate(QUrl(QStringLiteral("about:blank")));
        }
    });
    return true;
}

void QtWebEngine::onMixedContent() {
    if (m_mixedContent) return;
    m_mixedContent = true;
    updateSecureLock();
}

}  // namespace ondrel
