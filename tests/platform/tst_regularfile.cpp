// The reader of files named from outside: regular files only, within a size limit, never waiting.

#include "platform/IniFile.h"
#include "platform/RegularFile.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using namespace ondrel;

// Each test writes into one temporary directory that lives as long as the test object, so names
// from earlier tests and rows can still be on disk when a later one runs.
class RegularFileTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The path is returned even if the open failed; such a failure then shows up as a failed read
    // or a content mismatch in the caller, not here.
    QString write(const QString &name, const QByteArray &content) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(content);
        return path;
    }

    // Makes one of the kinds of name a person can hand the program; empty when it cannot be made.
    QString make(const QString &kind) {
        const QString path = m_dir.filePath(kind + QStringLiteral(".url"));
        // The removal is needed because make("fifo") runs twice, once per row and once in
        // aFifoWithAWriterIsStillRefused, and mkfifo fails on a name that already exists.
        QFile::remove(path);
        // The POSIX calls below take the file-system encoding of the path, not the QString.
        const QByteArray name = QFile::encodeName(path);
        if (kind == QLatin1String("fifo")) return ::mkfifo(name.constData(), 0600) == 0 ? path : QString();
        // Symbolic links to device files give names that look like ordinary paths, so a refusal
        // has to come from what the link leads to, not from the name.
        if (kind == QLatin1String("zero")) return QFile::link(QStringLiteral("/dev/zero"), path) ? path : QString();
        if (kind == QLatin1String("tty")) return QFile::link(QStringLiteral("/dev/tty"), path) ? path : QString();
        if (kind == QLatin1String("folder")) return QDir().mkpath(path) ? path : QString();
        // The link points to a name in the directory that is never created, so following it finds
        // nothing.
        if (kind == QLatin1String("dangling"))
            return QFile::link(m_dir.filePath(QStringLiteral("gone")), path) ? path : QString();
        if (kind == QLatin1String("socket")) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // sun_path must hold the name plus its terminating zero, hence >=; the zero comes from
            // the value-initialised address, which memcpy leaves in place.
            if (fd < 0 || size_t(name.size()) >= sizeof(address.sun_path)) return QString();
            std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
            // A successful bind leaves a socket node at the path; closing the descriptor does not
            // remove it, and that node is what the test then reads.
            const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
            ::close(fd);
            return bound ? path : QString();
        }
        return QString();
    }

private Q_SLOTS:
    // Row "exactly at the limit" (4096 bytes, limit 4096) shows that the limit is inclusive;
    // "empty" shows that zero bytes is a success, not a failure; 300000 bytes must come back
    // whole.
    void regularFilesAreReadWhole_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("empty") << QByteArray() << qint64(10);
        QTest::newRow("small") << QByteArray("[InternetShortcut]\nURL=http://a/\n") << qint64(1 << 20);
        QTest::newRow("exactly at the limit") << QByteArray(4096, 'x') << qint64(4096);
        QTest::newRow("larger than one read") << QByteArray(300000, 'y') << qint64(1 << 20);
    }
    void regularFilesAreReadWhole() {
        QFETCH(QByteArray, content);
        QFETCH(qint64, limit);
        const FileContents read = ReadRegularFile(write(QStringLiteral("plain.url"), content), limit);
        QVERIFY2(read.ok(), qPrintable(read.reason));
        // bytes is dereferenced only after ok() was verified, and a success carries an empty
        // reason.
        QCOMPARE(*read.bytes, content);
        QVERIFY(read.reason.isEmpty());
    }

    void overSizeFilesAreRefused() {
        const QString path = write(QStringLiteral("big.url"), QByteArray(4097, 'x'));
        // 4097 bytes is one over the 4096 limit. The refusal's reason names the limit, and
        // IniFile::load passes its limit through with the same inclusive meaning, as 4096 fails
        // and 4097 loads.
        const FileContents read = ReadRegularFile(path, 4096);
        QVERIFY(!read.ok());
        QVERIFY(read.reason.contains(QStringLiteral("4096")));
        QVERIFY(!IniFile::load(path, 4096));
        QVERIFY(IniFile::load(path, 4097));
    }

    void otherKindsAreRefusedAtOnce_data() {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"fifo", "zero", "tty", "folder", "socket", "dangling"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void otherKindsAreRefusedAtOnce() {
        QFETCH(QString, kind);
        const QString path = make(kind);
        // A kind the file system cannot make fails the row with this message instead of passing it
        // untested.
        QVERIFY2(!path.isEmpty(), "the file system refused to make the name");
        // A FIFO without a writer would hold a blocking open or read for ever: this returns.
        const FileContents read = ReadRegularFile(path, 1 << 20);
        QVERIFY(!read.ok());
        QVERIFY(!read.reason.isEmpty());
        // IniFile::load with its default limit refuses the same names.
        QVERIFY(!IniFile::load(path));
    }

    void aFifoWithAWriterIsStillRefused() {
        // Even a FIFO that would deliver data is no file: it is not read.
        const QString path = make(QStringLiteral("fifo"));
        QVERIFY(!path.isEmpty());
        // O_RDWR makes this descriptor count as a writer of the FIFO, so neither the open nor the
        // write waits for a reader.
        const int writer = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
        QVERIFY(writer >= 0);
        // 25 is the byte length of the literal: 18 for the section line, 1 newline, 5 for the key
        // line, 1 newline.
        QVERIFY(::write(writer, "[InternetShortcut]\nURL=x\n", 25) == 25);
        // The 25 bytes wait in the pipe ready to be read, yet the read still fails.
        QVERIFY(!ReadRegularFile(path, 1 << 20).ok());
        ::close(writer);
    }

    void linksToRegularFilesAreFollowed() {
        const QString target = write(QStringLiteral("target.desktop"), "[Desktop Entry]\nType=Link\nURL=http://a/\n");
        const QString link = m_dir.filePath(QStringLiteral("link.desktop"));
        QVERIFY(QFile::link(target, link));
        const auto ini = IniFile::load(link);
        // load follows the symbolic link to the regular file and parses its section and key.
        QVERIFY(ini);
        QCOMPARE(ini->value(QStringLiteral("Desktop Entry"), QStringLiteral("URL")), QStringLiteral("http://a/"));
    }
};

ONDREL_TEST_MAIN(RegularFileTest)
#include "tst_regularfile.moc"
