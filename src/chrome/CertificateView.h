#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QTimer>
#include <QUrl>

class QLabel;
class QSslSocket;
class QTreeWidget;

namespace ondrel {

// Fetches the certificate chain a site presents, by a TLS handshake of the program's own to
// its host and port (through the process's proxy). Nothing is sent: the connection closes as
// soon as the handshake is done.
class CertificateFetch : public QObject {
    Q_OBJECT
public:
    struct Result {
        QList<QSslCertificate> chain;  // the site's own certificate first
        QString failure;               // why nothing was fetched; empty on success
    };

    explicit CertificateFetch(QObject *parent = nullptr);
    ~CertificateFetch() override;

    void Start(const QString &host, quint16 port, int timeoutMs = 15000);

Q_SIGNALS:
    void finished(const ondrel::CertificateFetch::Result &result);

private:
    void finish(Result result);

    QPointer<QSslSocket> m_socket;
    QTimer m_timeout;
    bool m_done = false;
};

// The certificate of a page's site: subject, issuer, validity and fingerprint of each
// certificate of the chain, with the error of the page's certificate when the person
// continued past one. The engine hands over no certificate of a page it loaded, so the dialog
// fetches the chain itself and says so.
class CertificateView : public QDialog {
    Q_OBJECT
public:
    // pageError: the text of the page's certificate error, or empty.
    CertificateView(const QUrl &address, const QString &pageError, QWidget *parent = nullptr);

    // Colon-separated SHA-256 fingerprint in capitals, as certificate viewers show it.
    static QString Fingerprint(const QSslCertificate &certificate);
    // The fetch's outcome is shown.
    bool fetched() const { return m_fetched; }

Q_SIGNALS:
    void shown();

private:
    void showResult(const CertificateFetch::Result &result);
    void showCertificate(int index);

    QString m_site;
    QLabel *m_note;
    QTreeWidget *m_chain;
    QLabel *m_subject;
    QLabel *m_issuer;
    QLabel *m_validFrom;
    QLabel *m_validUntil;
    QLabel *m_serial;
    QLabel *m_fingerprint;
    QList<QSslCertificate> m_certificates;
    CertificateFetch m_fetch;
    bool m_fetched = false;
};

}  // namespace ondrel
