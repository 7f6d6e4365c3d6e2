// Group files in the XML and the plain form.

#include "favorites/GroupFile.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ondrel;

// Every slot writes into one temporary folder that lives as long as the test object, so files from
// earlier slots remain and a repeated name is overwritten.
class GroupFileTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The path comes back even when opening fails, so a later read simply finds no file; the bytes
    // go in raw, with no encoding step.
    QString write(const QString &name, const QByteArray &content) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(content);
        return path;
    }

private Q_SLOTS:
    // Of the lines after the header only the address yields an item: an empty value, about:blank
    // in any case, and a line without an equals sign give nothing, and the starred address keeps
    // its star.
    void plainGroupOpensOnlyRealAddresses() {
        const QString path = write(QStringLiteral("plain.KRGrp"),
                                   "[Group]\r\nLocked=*http://example.test/a\r\nEmpty=\r\nBlank=ABOUT:BLANK\r\nno entry\r\n");
        QVERIFY(GroupFile::isPlainGroupFile(path));
        const QList<TRichURLList> items = GroupFile::readGroupFile(path);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().url, QStringLiteral("*http://example.test/a"));
        QVERIFY(items.first().pageState.isEmpty());
    }

    // Two urlItem elements with an unrelated element between them give two items; each item's page
    // state is the raw urlItem markup, back history included and entities still escaped, while its
    // url stays empty.
    void xmlGroupGivesOnePageStatePerItem() {
        const QByteArray xml =
            "<?xml version=\"1.0\"?>\r\n<XMLURL><urlItem><Options Zoom=\"120\"/><url URL=\"http://example.test/a?x=1&amp;y=2\" "
            "title=\"A &amp; B\"/><urlBack><url URL=\"http://example.test/back\" title=\"Back\"/></urlBack></urlItem>"
            "<other/><urlItem><url URL=\"http://example.test/\xc3\xa9\" title=\"\xc3\xa9t\xc3\xa9\"/></urlItem></XMLURL>";
        const QString path = write(QStringLiteral("pages.KRGrp"), xml);
        QVERIFY(!GroupFile::isPlainGroupFile(path));
        const QList<TRichURLList> items = GroupFile::readGroupFile(path);
        QCOMPARE(items.size(), 2);
        QVERIFY(items.at(0).url.isEmpty());
        QVERIFY(items.at(0).pageState.startsWith(QLatin1String("<urlItem>")));
        QVERIFY(items.at(0).pageState.contains(QLatin1String("<urlBack>")));
        QVERIFY(items.at(0).pageState.contains(QLatin1String("a?x=1&amp;y=2")));
        // This match holds only if the UTF-8 bytes in the second item are decoded as UTF-8.
        QVERIFY(items.at(1).pageState.contains(QStringLiteral("été")));
        // The document text itself reads the same way.
        QCOMPARE(GroupFile::readGroupDocument(QString::fromUtf8(xml)), items);
    }

    // A byte-order mark at the very start marks the encoding; one inside a title is content.
    void byteOrderMarksInTitlesAreKept() {
        const QString xmlPath = write(QStringLiteral("marked.KRGrp"),
                                      "\xEF\xBB\xBF<?xml version=\"1.0\"?><XMLURL><urlItem><url URL=\"http://example.test/\" "
                                      "title=\"\xEF\xBB\xBFT\"/></urlItem></XMLURL>");
        const QList<TRichURLList> items = GroupFile::readGroupFile(xmlPath);
        QCOMPARE(items.size(), 1);
        QVERIFY(items.first().pageState.contains(QStringLiteral("title=\"\uFEFFT\"")));

        // In the plain form too, only the mark before the header is dropped; the one before Site
        // stays in the title.
        const QString plainPath =
            write(QStringLiteral("marked-plain.KRGrp"), "\xEF\xBB\xBF[Group]\r\n\xEF\xBB\xBFSite=http://example.test/\r\n");
        QVERIFY(GroupFile::isPlainGroupFile(plainPath));
        QCOMPARE(GroupFile::groupItemsText(plainPath),
                 QStringLiteral("<urlItem><url URL=\"http://example.test/\" title=\"\uFEFFSite\"/></urlItem>\r\n"));
    }

    // Each row must read as no items: text without markup, an urlItem never closed, a root other
    // than XMLURL, no bytes, and markup after the root.
    void brokenGroupsOpenNothing_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not xml") << QByteArray("just text");
        QTest::newRow("unclosed item") << QByteArray("<XMLURL><urlItem><url URL=\"http://a/\"/></XMLURL>");
        QTest::newRow("other root") << QByteArray("<pages><urlItem/></pages>");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("garbage after the items") << QByteArray("<XMLURL><urlItem/></XMLURL><extra>");
    }
    void brokenGroupsOpenNothing() {
        QFETCH(QByteArray, content);
        QVERIFY(GroupFile::readGroupFile(write(QStringLiteral("broken.KRGrp"), content)).isEmpty());
        // A file that does not exist also gives an empty list.
        QVERIFY(GroupFile::readGroupFile(m_dir.filePath(QStringLiteral("missing.KRGrp"))).isEmpty());
    }

    void groupItemsTextConvertsPlainEntries() {
        const QString path = write(QStringLiteral("convert.KRGrp"), "[Group]\nSite A=*http://example.test/a\nNothing=\n");
        const QString text = GroupFile::groupItemsText(path);
        // Conversion drops the star before the address, and an entry with an empty value becomes
        // an urlItem with a bare url element, where readGroupFile skips such an entry.
        QCOMPARE(text, QStringLiteral("<urlItem><url URL=\"http://example.test/a\" title=\"Site A\"/></urlItem>\r\n"
                                      "<urlItem><url/></urlItem>\r\n"));
        // Wrapped, the converted entries read back as an XML group.
        QCOMPARE(GroupFile::readGroupDocument(GroupFile::wrapSession(text)).size(), 2);
        // A missing file converts to empty text.
        QVERIFY(GroupFile::groupItemsText(m_dir.filePath(QStringLiteral("none.KRGrp"))).isEmpty());
    }
};

ONDREL_TEST_MAIN(GroupFileTest)
#include "tst_groupfile.moc"
