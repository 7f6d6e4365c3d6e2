#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QSslServer>
#include <QTcpServer>
#include <QUrl>

namespace ondrel::test {

struct CannedResponse {
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;
    int delayMs = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
};

struct LoggedRequest {
    QByteArray method;
    QString target;                         // path with query, as sent
    QString path;                           // without the query
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

// The certificates the server can show over TLS (fixtures in tests/support/tls, made for
// 127.0.0.1 and localhost): one signed by the test authority, which TrustTestAuthority puts
// into the test profile's trust store, and one signed by itself, which nothing trusts.
enum class TlsIdentity { Trusted, SelfSigned };

// A loopback HTTP/1.1 server for tests: serves files from a folder and canned responses
// (status, content type, delay, redirects) and logs every request it receives. With
// listenTls it speaks https instead.
class TestHttpServer : public QObject {
    Q_OBJECT
public:
    explicit TestHttpServer(QObject *parent = nullptr);

    bool listen();  // 127.0.0.1 on a free port
    // Another loopback address (127.0.0.N) on a free port: a site of its own to the engine.
    bool listenOn(const QHostAddress &address) { return m_server.listen(address, 0); }
    bool listenTls(TlsIdentity identity);
    quint16 port() const { return m_tls ? m_tlsServer.serverPort() : m_server.serverPort(); }
    // TLS connections the browser gave up before sending a request (it refused the certificate).
    int refusedHandshakes() const { return m_refusedHandshakes; }
    // Makes the engine of this process trust the test authority; call before the engine starts
    // (it reads the trust store of $HOME once). Needs certutil.
    static bool TrustTestAuthority();
    QUrl url(const QString &pathAndQuery = QStringLiteral("/")) const;

    void serveDirectory(const QString &folder) { m_folder = folder; }
    void setResponse(const QString &path, const CannedResponse &response) { m_responses.insert(path, response); }
    void setPage(const QString &path, const QByteArray &html) {
        setResponse(path, CannedResponse{200, "text/html; charset=utf-8", html});
    }
    void setRedirect(const QString &from, const QString &to, int status = 302);
    // Basic authentication for a path: without the right user and password the answer is 401
    // with the realm and the given page.
    void setLogin(const QString &path, const QByteArray &realm, const QByteArray &user, const QByteArray &password,
                  const QByteArray &deniedPage);

    QList<LoggedRequest> requests() const { return m_log; }
    int requestCount(const QString &path) const;
    bool wasRequested(const QString &path) const { return requestCount(path) > 0; }
    void clearLog() { m_log.clear(); }

Q_SIGNALS:
    void requestReceived(const QString &path);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const LoggedRequest &request);
    CannedResponse responseFor(const LoggedRequest &request) const;

    QString m_folder;
    QHash<QString, CannedResponse> m_responses;
    struct Login {
        QByteArray realm;
        QByteArray authorization;
        QByteArray deniedPage;
    };
    QHash<QString, Login> m_logins;
    QList<LoggedRequest> m_log;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    bool m_tls = false;
    int m_refusedHandshakes = 0;
    // Last: their sockets go first, while the buffers still exist.
    QSslServer m_tlsServer;
    QTcpServer m_server;
};

}  // namespace ondrel::test
