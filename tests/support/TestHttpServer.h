#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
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
    QString target;  // path with query, as sent
    QString path;    // without the query
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

// A loopback HTTP/1.1 server for tests: serves files from a folder and canned responses
// (status, content type, delay, redirects) and logs every request it receives.
class TestHttpServer : public QObject {
    Q_OBJECT
public:
    explicit TestHttpServer(QObject *parent = nullptr);

    bool listen();  // 127.0.0.1 on a free port
    quint16 port() const { return m_server.serverPort(); }
    QUrl url(const QString &pathAndQuery = QStringLiteral("/")) const;

    void serveDirectory(const QString &folder) { m_folder = folder; }
    void setResponse(const QString &path, const CannedResponse &response) { m_responses.insert(path, response); }
    void setPage(const QString &path, const QByteArray &html) { setResponse(path, CannedResponse{200, "text/html; charset=utf-8", html}); }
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
    QTcpServer m_server;  // last: its sockets go first, while the buffers still exist
};

}  // namespace ondrel::test
