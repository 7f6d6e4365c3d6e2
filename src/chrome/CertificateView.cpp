/*
 * Fetches a site's certificate chain through a TLS handshake of its own and shows it in a dialog.
 * CertificateFetch opens a QSslSocket, and whichever comes first of the finished handshake, a
 * socket error or the timeout ends the fetch through finish, which emits finished once and drops
 * the socket. CertificateView starts its member fetch last in its constructor and builds the chain
 * tree when the result arrives. It fills the detail labels from the certificate whose chain index
 * the current tree item carries. The shown signal and the fetched flag report that the outcome,
 * success or failure, has reached the dialog.
 */
#include "CertificateView.h"

#include "i18n/Messages.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QSslSocket>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ondrel {

namespace {

// QString::replace swaps every "%s" in the message for the site text, for example
// "example.org:443".
QString withSite(const char *key, const QString &site) { return Msg(key).replace(QStringLiteral("%s"), site); }

// "CN=..., O=..., OU=..., C=..." of a subject or issuer, the parts it has.
QString distinguishedName(const QSslCertificate &certificate, bool issuer) {
    // The five attributes are read in a fixed order, and an attribute with several values gives
    // one part per value. A certificate with only a common name and a country gives "CN=a, C=b",
    // and one with none of them gives an empty string.
    QStringList parts;
    for (const auto &[attribute, label] :
         {std::pair{QSslCertificate::CommonName, "CN"}, std::pair{QSslCertificate::Organization, "O"},
          std::pair{QSslCertificate::OrganizationalUnitName, "OU"}, std::pair{QSslCertificate::LocalityName, "L"},
          std::pair{QSslCertificate::CountryName, "C"}}) {
        const QStringList values = issuer ? certificate.issuerInfo(attribute) : certificate.subjectInfo(attribute);
        for (const QString &value : values) parts << QLatin1String(label) + QLatin1Char('=') + value;
    }
    return parts.join(QStringLiteral(", "));
}

// The label of a chain tree item: the first common name, else the first organisation, else the
// whole subject name, which may itself be empty.
QString shortName(const QSslCertificate &certificate) {
    const QStringList names = certificate.subjectInfo(QSslCertificate::CommonName);
    if (!names.isEmpty()) return names.constFirst();
    const QStringList organisations = certificate.subjectInfo(QSslCertificate::Organization);
    return organisations.isEmpty() ? distinguishedName(certificate, false) : organisations.constFirst();
}

// The label is made without a parent and gets one when the form's rows go into the dialog's
// layout. Its text is selectable so values such as the fingerprint can be copied.
QLabel *valueLabel(const char *name) {
    auto *label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// ---- CertificateFetch ----

CertificateFetch::CertificateFetch(QObject *parent) : QObject(parent) {
    // Single-shot, so one Start gives at most one timeout.
    m_timeout.setSingleShot(true);
    // A timeout reports an empty chain with a reason; finish drops it if the fetch has already
    // ended.
    connect(&m_timeout, &QTimer::timeout, this, [this] { finish({{}, QStringLiteral("timed out")}); });
}

// m_socket is a QPointer, so it is null once finish's deleteLater has removed the socket, and only
// a fetch still running is aborted here.
CertificateFetch::~CertificateFetch() {
    if (m_socket) m_socket->abort();
}

// Resets m_done so the object can report again, and makes a new socket parented to this object for
// each call.
void CertificateFetch::Start(const QString &host, quint16 port, int timeoutMs) {
    m_done = false;
    m_socket = new QSslSocket(this);
    // The certificates are only shown, never trusted: the check's verdict is the engine's, so
    // the handshake goes on past its own doubts and nothing is sent over the connection.
    connect(m_socket, &QSslSocket::sslErrors, m_socket, [socket = m_socket.data()] { socket->ignoreSslErrors(); });
    connect(m_socket, &QSslSocket::encrypted, this, [this] {
        Result result;
        result.chain = m_socket->peerCertificateChain();
        // Some handshakes give no chain, so the single peer certificate stands in as a chain of
        // one; with neither, the result is a failure.
        if (result.chain.isEmpty() && !m_socket->peerCertificate().isNull()) result.chain << m_socket->peerCertificate();
        if (result.chain.isEmpty()) result.failure = QStringLiteral("no certificate");
        finish(result);
    });
    // The socket's own error text becomes the failure, with an empty chain.
    connect(m_socket, &QSslSocket::errorOccurred, this, [this] { finish({{}, m_socket->errorString()}); });
    // The timer starts before the connection attempt, so the time limit covers the host lookup,
    // the connection and the handshake together.
    m_timeout.start(timeoutMs);
    m_socket->connectToHostEncrypted(host, port);
}

// The first outcome wins: m_done makes later calls from the timer, an error or the handshake do
// nothing.
void CertificateFetch::finish(Result result) {
    if (m_done) return;
    m_done = true;
    m_timeout.stop();
    if (m_socket) {
        // Cutting this object's connections first keeps the abort's own error signal from coming
        // back here. deleteLater is used because finish can run inside one of the socket's own
        // signals.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    // Emitted only after the timer and socket are dealt with, so a receiver may start a new fetch.
    Q_EMIT finished(result);
}

// ---- CertificateView ----

CertificateView::CertificateView(const QUrl &address, const QString &pageError, QWidget *parent)
    : QDialog(parent),
      m_site(address.host() + QLatin1Char(':') + QString::number(address.port(443))),
      m_note(new QLabel),
      m_chain(new QTreeWidget),
      m_subject(valueLabel("lblCertificateSubject")),
      m_issuer(valueLabel("lblCertificateIssuer")),
      m_validFrom(valueLabel("lblCertificateValidFrom")),
      m_validUntil(valueLabel("lblCertificateValidUntil")),
      m_serial(valueLabel("lblCertificateSerial")),
      m_fingerprint(valueLabel("lblCertificateFingerprint")) {
    setObjectName(QStringLiteral("FrmCertificate"));
    setWindowTitle(Msg("CKR_CertificateCaption") + QStringLiteral(" - ") + address.host());
    // Closing deletes the dialog, and with it the member fetch, whose destructor aborts a socket
    // still connecting.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    // The page's own error is shown above everything else, and only when there is one.
    if (!pageError.isEmpty()) {
        auto *error = new QLabel(Msg("CKR_CertificatePageError") + pageError);
        error->setObjectName(QStringLiteral("lblCertificatePageError"));
        error->setWordWrap(true);
        error->setStyleSheet(QStringLiteral("color:#c5221f;font-weight:bold"));
        layout->addWidget(error);
    }
    m_note->setObjectName(QStringLiteral("lblCertificateNote"));
    m_note->setWordWrap(true);
    m_note->setText(withSite("CKR_CertificateFetching", m_site));
    layout->addWidget(m_note);
    layout->addWidget(new QLabel(Msg("CKR_CertificateChain")));
    m_chain->setObjectName(QStringLiteral("tvCertificateChain"));
    m_chain->setHeaderHidden(true);
    m_chain->setMaximumHeight(100);
    layout->addWidget(m_chain);
    auto *form = new QFormLayout;
    form->addRow(Msg("CKR_CertificateSubject"), m_subject);
    form->addRow(Msg("CKR_CertificateIssuer"), m_issuer);
    form->addRow(Msg("CKR_CertificateValidFrom"), m_validFrom);
    form->addRow(Msg("CKR_CertificateValidUntil"), m_validUntil);
    form->addRow(Msg("CKR_CertificateSerial"), m_serial);
    form->addRow(Msg("CKR_CertificateFingerprint"), m_fingerprint);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 420);
    // An item's UserRole data is its index in m_certificates; the item is null when the current
    // item is cleared, and nothing is shown then.
    connect(m_chain, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item) showCertificate(item->data(0, Qt::UserRole).toInt());
    });
    connect(&m_fetch, &CertificateFetch::finished, this, &CertificateView::showResult);
    // Started after every widget and the finished connection exist, so any outcome has somewhere
    // to go; port 443 is used when the address names none.
    m_fetch.Start(address.host(), quint16(address.port(443)));
}

// SHA-256 gives 32 bytes, so 64 hex capitals, read two at a time into 32 pairs joined by colons,
// like "3F:A2:…".
QString CertificateView::Fingerprint(const QSslCertificate &certificate) {
    const QByteArray digest = certificate.digest(QCryptographicHash::Sha256).toHex().toUpper();
    QStringList pairs;
    for (qsizetype i = 0; i < digest.size(); i += 2) pairs << QString::fromLatin1(digest.mid(i, 2));
    return pairs.join(QLatin1Char(':'));
}

// m_fetched is set and the chain stored on failure too, the chain then being empty; on failure the
// tree stays empty and the reason is appended to the note.
void CertificateView::showResult(const CertificateFetch::Result &result) {
    m_fetched = true;
    m_certificates = result.chain;
    if (!result.failure.isEmpty()) {
        m_note->setText(withSite("CKR_CertificateFetchFailed", m_site) + result.failure);
        Q_EMIT shown();
        return;
    }
    m_note->setText(withSite("CKR_CertificateFetched", m_site));
    // The root at the top, each certificate below its issuer; the site's own is shown first.
    QTreeWidgetItem *parent = nullptr;
    // The loop runs from the chain's last certificate down to index 0, each item a child of the
    // one before. A chain of three gives index 2 at the top, 1 below it and 0 innermost.
    for (int i = int(m_certificates.size()) - 1; i >= 0; --i) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_chain);
        item->setText(0, shortName(m_certificates.at(i)));
        item->setData(0, Qt::UserRole, i);
        parent = item;
    }
    // The tree is one nested path, so it is expanded for the site's certificate to be seen.
    m_chain->expandAll();
    // parent ends as the item of index 0, the site's own certificate. Making it current fires
    // currentItemChanged, which fills the details.
    if (parent) m_chain->setCurrentItem(parent);
    Q_EMIT shown();
}

void CertificateView::showCertificate(int index) {
    // Ignores any index outside the stored chain.
    if (index < 0 || index >= m_certificates.size()) return;
    const QSslCertificate &certificate = m_certificates.at(index);
    // Dates are converted to local time and written in the default locale's long format.
    const QLocale locale;
    m_subject->setText(distinguishedName(certificate, false));
    m_issuer->setText(distinguishedName(certificate, true));
    m_validFrom->setText(locale.toString(certificate.effectiveDate().toLocalTime(), QLocale::LongFormat));
    m_validUntil->setText(locale.toString(certificate.expiryDate().toLocalTime(), QLocale::LongFormat));
    m_serial->setText(QString::fromLatin1(certificate.serialNumber()));
    m_fingerprint->setText(Fingerprint(certificate));
}

}  // namespace ondrel
