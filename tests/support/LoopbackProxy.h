/*
 * Acts as an HTTP proxy on a loopback port without forwarding anything. listen() wires each
 * accepted socket to read(), which gathers bytes per socket until a blank line ends the headers
 * and then answers with either 407 or a small page. requireLogin() sets the credential that read()
 * compares with the Proxy-Authorization header. seen and loginsAsked are the record tests inspect,
 * and saw() searches seen.
 */
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>

namespace ondrel::test {

// A loopback HTTP proxy that answers every request itself with a page titled after its path,
// and that can ask for a login (407) first. It logs each request line it answers and the
// login that came with it.
class LoopbackProxy : public QObject {
public:
    struct Seen {
        QByteArray target;
        QByteArray login;
    };
    QList<Seen> seen;
    // Counts 407 replies; a request without the header or with a wrong one adds one each time.
    int loginsAsked = 0;

    bool listen() {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        return m_server.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return m_server.serverPort(); }
    void requireLogin(const QByteArray &user, const QByteArray &password) {
        // Kept as the full header value so read() can compare the trimmed header directly; user
        // "a" and password "b" give "Basic YTpi".
        m_login = "Basic " + (user + ':' + password).toBase64();
    }
    bool saw(const QString &target) const {
        return std::any_of(seen.cbegin(), seen.cend(), [&](const Seen &each) { return each.target == target.toUtf8(); });
    }

private:
    void read(QTcpSocket *socket) {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        // Only the first request in the buffer is answered; anything after its blank line, such as
        // a body, is dropped with the buffer.
        buffer.clear();
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        QByteArray login;
        for (const QByteArray &line : lines)
            if (line.toLower().startsWith("proxy-authorization:")) login = line.mid(line.indexOf(':') + 1).trimmed();
        QByteArray reply;
        if (!m_login.isEmpty() && login != m_login) {
            ++loginsAsked;
            reply =
                "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"Staff proxy\"\r\n"
                "Content-Length: 0\r\n\r\n";
        } else {
            const QByteArray target = requestLine.value(1);
            seen.append({target, login});
            const QByteArray body = "<html><head><title>" + QUrl(QString::fromUtf8(target)).path().toUtf8() +
                                    "</title></head><body>proxied</body></html>";
            reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nCache-Control: no-store\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n" + body;
        }
        socket->write(reply);
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QByteArray m_login;
};

}  // namespace ondrel::test
