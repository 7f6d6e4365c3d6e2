// A SOCKS 5 proxy of the list: the engine's traffic goes through it. The proxy is the test's
// own, which takes the connection request for a host that does not resolve and answers the
// HTTP request that follows itself.

#include "proxy/ProxyChoice.h"
#include "support/PageAreaHarness.h"
#include "support/TempHive.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace ondrel;

namespace {

// SOCKS 5 without a login (RFC 1928): greeting, connect request, then plain HTTP on the socket.
class LoopbackSocks : public QObject {
public:
    QStringList destinations;  // "host:port" of each connect request
    QStringList requests;      // the HTTP request lines that followed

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

private:
    enum class Stage { Greeting, Connect, Http };
    struct Connection {
        Stage stage = Stage::Greeting;
        QByteArray buffer;
    };

    void read(QTcpSocket *socket) {
        Connection &c = m_connections[socket];
        c.buffer += socket->readAll();
        if (c.stage == Stage::Greeting) {
            if (c.buffer.size() < 2 || c.buffer.size() < 2 + quint8(c.buffer[1])) return;
            c.buffer.remove(0, 2 + quint8(c.buffer[1]));
            socket->write(QByteArray("\x05\x00", 2));  // no login
            c.stage = Stage::Connect;
        }
        if (c.stage == Stage::Connect) {
            // 5, connect, 0, address type 3 (a name): length, name, port.
            if (c.buffer.size() < 5) return;
            if (c.buffer[3] != 3) {
                socket->abort();
                return;
            }
            const int length = quint8(c.buffer[4]);
            if (c.buffer.size() < 5 + length + 2) return;
            const QByteArray host = c.buffer.mid(5, length);
            const int port = (quint8(c.buffer[5 + length]) << 8) | quint8(c.buffer[6 + length]);
            destinations << QString::fromLatin1(host) + QLatin1Char(':') + QString::number(port);
            c.buffer.remove(0, 5 + length + 2);
            socket->write(QByteArray("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x50", 10));
            c.stage = Stage::Http;
        }
        if (c.stage == Stage::Http) {
            const qsizetype end = c.buffer.indexOf("\r\n\r\n");
            if (end < 0) return;
            const QByteArray line = c.buffer.left(c.buffer.indexOf("\r\n"));
            c.buffer.remove(0, end + 4);
            requests << QString::fromLatin1(line);
            const QByteArray body = "<html><head><title>Through SOCKS</title></head><body>socks</body></html>";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nCache-Control: no-store\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
        }
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, Connection> m_connections;
};

}  // namespace

class ProxySocksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pagesGoThroughASocksProxy() {
        LoopbackSocks socks;
        QVERIFY(socks.listen());
        test::TempHive hive;
        TkrSettings &settings = hive.settings();
        settings.SetProxyType(int(ProxyType::FromList));
        settings.SetProxyAddress(QStringLiteral("socks5://127.0.0.1:%1").arg(socks.port()));
        QCOMPARE(StartProxy(hive.reopenSettings()).type, ProxyType::FromList);

        test::PageAreaHarness area;
        area.start();
        TkrWebBrowser *page = area.open(QStringLiteral("http://pages.test/socks"));
        QVERIFY(page);
        QTRY_COMPARE(page->LastTitle(), QStringLiteral("Through SOCKS"));
        // The name goes to the proxy unresolved.
        QVERIFY(socks.destinations.contains(QStringLiteral("pages.test:80")));
        QVERIFY(socks.requests.contains(QStringLiteral("GET /socks HTTP/1.1")));
    }
};

ONDREL_TEST_MAIN(ProxySocksTest)
#include "tst_proxy_socks.moc"
