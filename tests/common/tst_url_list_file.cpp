// URL list files on disk: the lines read from every kind of line end and encoding, the
// addresses a list opens, atomic writes, and adding and removing one address.

#include "common/UrlListFile.h"
#include "support/UnwritableFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ondrel;

namespace {

QByteArray bytesOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace

class UrlListFileTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void parse_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("latin1");
        QTest::newRow("empty") << QByteArray() << QStringList() << false;
        QTest::newRow("crlf") << QByteArray("http://a/\r\nhttp://b/\r\n") << QStringList{"http://a/", "http://b/"} << false;
        QTest::newRow("no last line end") << QByteArray("http://a/\r\nhttp://b/") << QStringList{"http://a/", "http://b/"}
                                          << false;
        QTest::newRow("lf and cr") << QByteArray("a\nb\rc\r\n") << QStringList{"a", "b", "c"} << false;
        QTest::newRow("empty lines kept") << QByteArray("a\r\n\r\nb\r\n\r\n") << QStringList{"a", "", "b", ""} << false;
        QTest::newRow("one empty line") << QByteArray("\r\n") << QStringList{""} << false;
        QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBFhttp://caf\xC3\xA9/\r\n")
                                         << QStringList{QStringLiteral("http://caf\u00E9/")} << false;
        QTest::newRow("latin-1") << QByteArray("http://caf\xE9/\r\n") << QStringList{QStringLiteral("http://caf\u00E9/")} << true;
    }
    void parse() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QFETCH(bool, latin1);
        const UrlListFile::Lines list = UrlListFile::Parse(bytes);
        QCOMPARE(list.lines, lines);
        QCOMPARE(list.latin1, latin1);
        // What is written reads back as the same lines, in the file's own encoding.
        const QByteArray written = UrlListFile::Format(list.lines, list.latin1);
        QCOMPARE(UrlListFile::Parse(written).lines, lines);
        if (latin1) QCOMPARE(written, bytes);
    }

    void writtenWithCrLf() {
        QCOMPARE(UrlListFile::Format({"http://a/", "*http://b/"}), QByteArray("http://a/\r\n*http://b/\r\n"));
        QCOMPARE(UrlListFile::Format({}), QByteArray());
    }

    void addressesToOpen() {
        const QStringList lines{"http://a/", "", "about:blank", "  ", "*http://b/", "ABOUT:BLANK", "*about:blank", " http://c/ "};
        QCOMPARE(UrlListFile::AddressesToOpen(lines), (QStringList{"http://a/", "*http://b/", "http://c/"}));
    }

    void readRefusesWhatIsNoList() {
        QVERIFY(!UrlListFile::Read(path("missing.txt")));
        QVERIFY(!UrlListFile::Read(m_dir.path()));  // a folder
        QVERIFY(writeBytes(path("big.txt"), QByteArray(UrlListFile::kMaxBytes + 1, 'a')));
        QVERIFY(!UrlListFile::Read(path("big.txt")));
    }

    void addAddress() {
        const QString list = path("add.txt");
        QFile::remove(list);
        // A new name makes a one-line file.
        QCOMPARE(UrlListFile::AddAddress(list, "http://a/"), UrlListFile::Edit::Written);
        QCOMPARE(bytesOf(list), QByteArray("http://a/\r\n"));
        // An address the list holds leaves the file untouched, byte for byte.
        QVERIFY(writeBytes(list, "http://a/\nhttp://b/"));
        QCOMPARE(UrlListFile::AddAddress(list, "http://b/"), UrlListFile::Edit::Unchanged);
        QCOMPARE(bytesOf(list), QByteArray("http://a/\nhttp://b/"));
        // The comparison is exact: another case is another address.
        QCOMPARE(UrlListFile::AddAddress(list, "http://B/"), UrlListFile::Edit::Written);
        QCOMPARE(bytesOf(list), QByteArray("http://a/\r\nhttp://b/\r\nhttp://B/\r\n"));
    }

    void removeAddress() {
        const QString list = path("remove.txt");
        QVERIFY(writeBytes(list, "http://A/\r\nhttp://b/\r\nhttp://a/\r\n*http://a/\r\n"));
        // Every line equal to the address without regard to case goes; a locked line is another line.
        QCOMPARE(UrlListFile::RemoveAddress(list, "http://a/"), UrlListFile::Edit::Written);
        QCOMPARE(bytesOf(list), QByteArray("http://b/\r\n*http://a/\r\n"));
        QCOMPARE(UrlListFile::RemoveAddress(list, "http://x/"), UrlListFile::Edit::Unchanged);
        QCOMPARE(UrlListFile::RemoveAddress(path("absent.txt"), "http://b/"), UrlListFile::Edit::Failed);
        QVERIFY(!QFile::exists(path("absent.txt")));
    }

    void failedWriteKeepsTheOldFile() {
        // A folder that takes no new files: the atomic write cannot make its temporary file.
        const QString folder = path("locked");
        QVERIFY(QDir().mkpath(folder));
        const QString list = folder + QStringLiteral("/list.txt");
        QVERIFY(writeBytes(list, "http://old/\r\n"));
        test::UnwritableFile unwritable(folder);
        QVERIFY2(unwritable.ok(), "the folder still takes new files");
        QVERIFY(!UrlListFile::Write(list, {"http://new/"}));
        QCOMPARE(UrlListFile::AddAddress(list, "http://new/"), UrlListFile::Edit::Failed);
        QCOMPARE(bytesOf(list), QByteArray("http://old/\r\n"));
    }
};

QTEST_GUILESS_MAIN(UrlListFileTest)
#include "tst_url_list_file.moc"
