/*
 * Serves HTTP or HTTPS on a loopback port for tests. Accepted sockets feed onReadyRead(), which
 * splits the buffered bytes into requests with takeRequest(), logs each one and emits
 * requestReceived before respond() writes the reply. responseFor() picks the reply in a fixed
 * order: a Basic login demand, then a canned response by full target, then by path, then a file
 * from m_folder, and otherwise 404. The canned responses, logins and log are state that tests fill
 * and inspect.
 */
#include "TestHttpServer.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpSocket>
#include <QTimer>

namespace ondrel::test {

namespace {

// Only the status line uses this; codes not listed get the generic phrase, so the 401 login reply
// goes out as "401 Status".
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Parses one complete request from the front of buffer; false while it is incomplete.
bool takeRequest(QByteArray &buffer, LoggedRequest &request) {
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) return false;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.method = start.value(0);
    request.target = QString::fromUtf8(start.value(1));
    // The query is cut off: target "/a?b=1" gives path "/a".
    request.path = request.target.section(QLatin1Char('?'), 0, 0);
    request.headers.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0) request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    // A missing or unreadable Content-Length counts as 0, so the request has no body.
    const qsizetype length = request.headers.value("content-length").toLongLong();
    // With the blank line at offset 100 and a length of 10, 114 bytes must have arrived.
    if (buffer.size() < headerEnd + 4 + length) return false;
    request.body = buffer.mid(headerEnd + 4, length);
    // Removing just this request leaves any pipelined request behind for the next call.
    buffer.remove(0, headerEnd + 4 + length);
    return true;
}

}  // namespace

TestHttpServer::TestHttpServer(QObject *parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::onNewConnection);
    // QSslServer hands over a socket only once its handshake is done, and signals this with
    // pendingConnectionAvailable rather than newConnection.
    connect(&m_tlsServer, &QTcpServer::pendingConnectionAvailable, this, &TestHttpServer::onNewConnection);
    connect(&m_tlsServer, &QSslServer::errorOccurred, this, [this](QSslSocket *, QAbstractSocket::SocketError error) {
        // Both a failed handshake and a client hanging up before the handshake finishes count as
        // refused.
        if (error == QAbstractSocket::SslHandshakeFailedError || error == QAbstractSocket::RemoteHostClosedError)
            ++m_refusedHandshakes;
    });
}

bool TestHttpServer::listen() { return m_server.listen(QHostAddress::LocalHost, 0); }

bool TestHttpServer::listenTls(TlsIdentity identity) {
    const QString base = QStringLiteral(ONDREL_TEST_TLS_DIR "/") +
                         (identity == TlsIdentity::Trusted ? QStringLiteral("trusted") : QStringLiteral("selfsigned"));
    QFile certificate(base + QStringLiteral(".pem"));
    QFile key(base + QStringLiteral("-key.pem"));
    // The identity is base + ".pem" and base + "-key.pem" in the build's test TLS folder; if
    // either is missing, the call fails.
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) return false;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(certificate.readAll()));
    configuration.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
    if (configuration.localCertificate().isNull() || configuration.privateKey().isNull()) return false;
    m_tlsServer.setSslConfiguration(configuration);
    // m_tls turns true only on success; it then chooses the https scheme in url() and the TLS
    // server in onNewConnection().
    m_tls = m_tlsServer.listen(QHostAddress::LocalHost, 0);
    return m_tls;
}

bool TestHttpServer::TrustTestAuthority() {
    const QString store = QDir::homePath() + QStringLiteral("/.pki/nssdb");
    if (!QDir().mkpath(store)) return false;
    const QString database = QStringLiteral("sql:") + store;
    const auto run = [](const QStringList &arguments) {
        QProcess certutil;
        certutil.start(QStringLiteral("certutil"), arguments);
        return certutil.waitForFinished(30000) && certutil.exitStatus() == QProcess::NormalExit && certutil.exitCode() == 0;
    };
    return run({QStringLiteral("-N"), QStringLiteral("-d"), database, QStringLiteral("--empty-password")}) &&
           run({QStringLiteral("-A"), QStringLiteral("-d"), database, QStringLiteral("-n"),
                QStringLiteral("Ondrel Test Authority"), QStringLiteral("-t"), QStringLiteral("C,,"), QStringLiteral("-i"),
                QStringLiteral(ONDREL_TEST_TLS_DIR "/ca.pem")});
}

QUrl TestHttpServer::url(const QString &pathAndQuery) const {
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(port())
                    .arg(pathAndQuery));
}

void TestHttpServer::setRedirect(const QString &from, const QString &to, int status) {
    CannedResponse response{status, "text/html", QByteArray()};
    response.headers.append({"Location", to.toUtf8()});
    setResponse(from, response);
}

int TestHttpServer::requestCount(const QString &path) const {
    int count = 0;
    // Matches either path or full target, so counting "/a" includes "/a?x=1", while counting
    // "/a?x=1" matches only that exact target.
    for (const LoggedRequest &request : m_log)
        if (request.path == path || request.target == path) ++count;
    return count;
}

void TestHttpServer::onNewConnection() {
    // Once listenTls() has succeeded, only the TLS server is read, even if the plain one also
    // listens.
    QTcpServer &server = m_tls ? static_cast<QTcpServer &>(m_tlsServer) : m_server;
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void TestHttpServer::onReadyRead(QTcpSocket *socket) {
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    LoggedRequest request;
    // Several requests in one read are answered in order; an incomplete tail waits in the buffer
    // for more bytes.
    while (takeRequest(buffer, request)) {
        m_log.append(request);
        Q_EMIT requestReceived(request.path);
        respond(socket, request);
    }
}

void TestHttpServer::setLogin(const QString &path, const QByteArray &realm, const QByteArray &user, const QByteArray &password,
                              const QByteArray &deniedPage) {
    m_logins.insert(path, {realm, "Basic " + (user + ':' + password).toBase64(), deniedPage});
}

CannedResponse TestHttpServer::responseFor(const LoggedRequest &request) const {
    // The login check comes first, so a protected path answers 401 even when a canned response or
    // file exists for it.
    if (const auto login = m_logins.constFind(request.path);
        login != m_logins.constEnd() && request.headers.value("authorization") != login->authorization)
        return CannedResponse{401,
                              "text/html; charset=utf-8",
                              login->deniedPage,
                              0,
                              {{"WWW-Authenticate", "Basic realm=\"" + login->realm + "\""}}};
    // The full target is tried before the path, so "/a?x=1" can answer differently from "/a".
    if (m_responses.contains(request.target)) return m_responses.value(request.target);
    if (m_responses.contains(request.path)) return m_responses.value(request.path);
    if (!m_folder.isEmpty()) {
        // The path is percent-decoded and cleaned from a leading slash before it is appended to
        // m_folder.
        const QString relative = QDir::cleanPath(QLatin1Char('/') + QUrl::fromPercentEncoding(request.path.toUtf8()));
        QFile file(m_folder + relative);
        // Paths that still hold "..", folders and unreadable files fall through to 404.
        if (!relative.contains(QLatin1String("..")) && QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly)) {
            const QByteArray type = QMimeDatabase().mimeTypeForFile(file.fileName()).name().toUtf8();
            return CannedResponse{200, type, file.readAll()};
        }
    }
    return CannedResponse{404, "text/plain", "not found"};
}

void TestHttpServer::respond(QTcpSocket *socket, const LoggedRequest &request) {
    const CannedResponse response = responseFor(request);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    // Nothing is cached unless the response says otherwise: tests count the requests.
    const bool ownCaching = std::any_of(response.headers.begin(), response.headers.end(), [](const auto &header) {
        return header.first.compare("Cache-Control", Qt::CaseInsensitive) == 0;
    });
    if (!ownCaching) head += "Cache-Control: no-store\r\n";
    for (const auto &[name, value] : response.headers) head += name + ": " + value + "\r\n";
    head += "\r\n";
    // A HEAD reply keeps the body's Content-Length but sends no body.
    const QByteArray whole = head + (request.method == "HEAD" ? QByteArray() : response.body);
    // The guard lets a delayed send skip a socket that closed and was deleted in the meantime.
    QPointer<QTcpSocket> guard(socket);
    const auto send = [guard, whole] {
        if (guard) guard->write(whole);
    };
    if (response.delayMs > 0) QTimer::singleShot(response.delayMs, this, send);
    else send();
}

}  // namespace ondrel::test
