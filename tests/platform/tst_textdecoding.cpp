// Decoding of stored and outside text: nothing is dropped, a leading U+FEFF included, and the
// profile-file reader takes only one byte-order mark at the very start as the encoding's mark.

#include "platform/IniFile.h"
#include "platform/TextDecoding.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QTest>

using ondrel::decodeLocalText;
using ondrel::decodeUtf8Exactly;
using ondrel::IniFile;

class TextDecodingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // decodeUtf8Exactly keeps every U+FEFF, whether alone, first or doubled, keeps the swapped
    // mark as U+FFFE, and keeps control characters. A non-BMP character comes back as one QString
    // code point, stored as a surrogate pair.
    void utf8KeepsEveryCharacter_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << QByteArray() << QString() << true;
        QTest::newRow("mark alone") << QByteArray("\xEF\xBB\xBF") << QStringLiteral("\uFEFF") << true;
        QTest::newRow("mark first") << QByteArray(
                                           "\xEF\xBB\xBF"
                                           "a")
                                    << QStringLiteral("\uFEFFa") << true;
        QTest::newRow("two marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF") << QStringLiteral("\uFEFF\uFEFF") << true;
        QTest::newRow("swapped mark") << QByteArray(
                                             "\xEF\xBF\xBE"
                                             "a")
                                      << QStringLiteral("\uFFFEa") << true;
        QTest::newRow("non-BMP") << QByteArray("\xF0\x9F\x98\x80") << QStringLiteral("\U0001F600") << true;
        QTest::newRow("control characters") << QByteArray("\x01\x1F\x7F") << QStringLiteral("\x01\x1F\x7F") << true;
        QTest::newRow("invalid byte") << QByteArray(
                                             "a\xFF"
                                             "b")
                                      << QStringLiteral("a\uFFFDb") << false;
        // A stateful decoder would keep these bytes back for more input and report no error.
        QTest::newRow("incomplete sequence at the end") << QByteArray("ab\xE2\x82") << QStringLiteral("ab\uFFFD\uFFFD") << false;
    }
    void utf8KeepsEveryCharacter() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // The flag starts at the opposite of the expected value, so the comparison proves the
        // function wrote it: true for valid input, false otherwise.
        bool reported = !valid;
        QCOMPARE(decodeUtf8Exactly(bytes, &reported), text);
        QCOMPARE(reported, valid);
    }

    // decodeLocalText strips exactly one leading mark; a second one, or one later in the text, is
    // kept as U+FEFF.
    void localTextTakesOneMarkAtTheStart_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("no mark") << QByteArray("k=v") << QStringLiteral("k=v");
        QTest::newRow("mark") << QByteArray(
                                     "\xEF\xBB\xBF"
                                     "k=v")
                              << QStringLiteral("k=v");
        QTest::newRow("mark, then U+FEFF as content") << QByteArray(
                                                             "\xEF\xBB\xBF\xEF\xBB\xBF"
                                                             "k")
                                                      << QStringLiteral("\uFEFFk");
        QTest::newRow("U+FEFF inside") << QByteArray(
                                              "k=\xEF\xBB\xBF"
                                              "v")
                                       << QStringLiteral("k=\uFEFFv");
        // Invalid UTF-8 after a mark drops the mark and reads the rest as Latin-1, so FC becomes
        // ü.
        QTest::newRow("Latin-1 keeps every byte") << QByteArray(
                                                         "\xEF\xBB\xBF"
                                                         "gr\xFCn")
                                                  << QStringLiteral("gr\u00FCn");
        // Without a mark, the incomplete sequence is read as Latin-1 byte for byte: E2 becomes â
        // and 82 becomes U+0082.
        QTest::newRow("incomplete end reads as Latin-1") << QByteArray("ab\xE2\x82") << QStringLiteral("ab\u00E2\u0082");
    }
    void localTextTakesOneMarkAtTheStart() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(decodeLocalText(bytes), text);
    }

    void profileFileKeepsMarksInItsTexts() {
        // Only the mark at the very start of the input is taken as the encoding's mark, so the
        // section is found. The mark after URL= stays in the value, and the one starting the third
        // line stays in the key.
        const IniFile ini = IniFile::parse(
            "\xEF\xBB\xBF[InternetShortcut]\r\nURL=\xEF\xBB\xBFhttp://example.org/\r\n"
            "\xEF\xBB\xBFName=x\r\n");
        QVERIFY(ini.hasSection(QStringLiteral("InternetShortcut")));
        QCOMPARE(ini.value(QStringLiteral("InternetShortcut"), QStringLiteral("URL")),
                 QStringLiteral("\uFEFFhttp://example.org/"));
        QCOMPARE(ini.value(QStringLiteral("InternetShortcut"), QStringLiteral("\uFEFFName")), QStringLiteral("x"));
        // The key is stored with its U+FEFF, so looking up plain Name finds nothing.
        QVERIFY(ini.value(QStringLiteral("InternetShortcut"), QStringLiteral("Name")).isEmpty());
    }
};

ONDREL_TEST_MAIN(TextDecodingTest)
#include "tst_textdecoding.moc"
