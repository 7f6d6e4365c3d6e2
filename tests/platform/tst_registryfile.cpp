// Export and import of keys in the registry-file text format, on real hives.

#include "HiveTestSupport.h"
#include "platform/RegistryFile.h"
#include "platform/RegistryHive.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <sqlite3.h>

#include <limits>
#include <sys/stat.h>
#include <memory>

using ondrel::RegistryHive;
using ondrel::RegValue;
namespace RegType = ondrel::RegType;
namespace RegistryFile = ondrel::RegistryFile;

namespace {

// Returns count bytes that cycle through 0 to 255 and start again, so 256 holds every byte value
// once and 5000 holds 19 full cycles (4864 bytes) plus 136 more; a count of zero or less gives an
// empty array.
QByteArray bytesUpTo(int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i) bytes.append(char(i % 256));
    return bytes;
}

// Gives an empty string unless the bytes start with FF FE, the little-endian UTF-16 mark the
// export writes; the rest is read as 16-bit units, and the division by two drops an odd last byte.
QString decodeExport(const QByteArray &bytes) {
    if (!bytes.startsWith("\xFF\xFE")) return QString();
    // The + 2 skips the mark, so the returned text never begins with it; a U+FEFF inside a name
    // stays in the text.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

// Builds the bytes of a UTF-16 file by hand: FF FE, then each 16-bit unit low byte first, so 'é'
// (U+00E9) becomes E9 00 and a character outside the basic plane becomes its two surrogate units.
QByteArray utf16File(const QString &text) {
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// Everything under a key, as one comparable text: keys, value names, kinds and bytes.
QStringList dump(const RegistryHive &hive, const QString &key) {
    QStringList lines;
    // A missing key gives an empty list, so a key missing from both hives compares as equal.
    if (!hive.keyExists(key)) return lines;
    // The header is the path as the caller spelled it, case-folded, so two hives compare alike
    // however the path is spelled; stored spellings of sub-keys and value names still show in the
    // lines below.
    lines << QStringLiteral("[%1]").arg(key.toCaseFolded());
    for (const RegValue &v : hive.values(key))
        lines << QStringLiteral("%1 %2 %3").arg(v.name, QString::number(v.type), QString::fromLatin1(v.data.toHex()));
    // Recurses in the order subKeyNames returns, so the list also compares the order of sub-keys,
    // not only their set.
    for (const QString &sub : hive.subKeyNames(key)) lines += dump(hive, key + QLatin1Char('\\') + sub);
    return lines;
}

}  // namespace

// Qt Test cases for RegistryFile: exporting a key of a hive to registry-file bytes, importing such
// bytes or files into another hive, and the errors for malformed or unreadable input.
class RegistryFileTest : public QObject {
    Q_OBJECT

private:
    // Raised by every new hive and by the damaged-store test, so no two files in one run share a
    // name.
    int m_counter = 0;
    // Each call opens a new, empty hive file under ~/hives named h1, h2 and so on; the unique_ptr
    // owns it and destroys it at the end of the caller's scope.
    std::unique_ptr<RegistryHive> newHive() {
        return std::make_unique<RegistryHive>(QDir::homePath() + QStringLiteral("/hives/h%1.sqlite").arg(++m_counter));
    }

    // The import of an export gives the same key, value for value.
    void roundTrip(const RegistryHive &source, const QString &key, QByteArray *exported = nullptr) {
        // The optional error output of exportKey is not requested here; tests that expect export
        // errors call it directly.
        const QByteArray bytes = RegistryFile::exportKey(source, key);
        // The bytes are handed out before any check, so the caller still gets them when a later
        // comparison fails.
        if (exported) *exported = bytes;
        auto target = newHive();
        // The target is empty, so everything that dump finds in it came from the file.
        const RegistryFile::ImportResult result = RegistryFile::importText(*target, bytes);
        QVERIFY2(result.ok, qPrintable(result.error));
        // Compares keys, value names, kinds and raw bytes below the key, and also their order.
        QCOMPARE(dump(*target, key), dump(source, key));
        // Exporting the imported copy must give the same bytes again; a difference would show that
        // the import lost or changed something the format records.
        QCOMPARE(RegistryFile::exportKey(*target, key), bytes);
    }

private Q_SLOTS:
    // Each row is one value that is written between two neighbours; the rows cover text escaping,
    // every kind of line break, NULs, the integer limits, binary lengths and wrapping, kinds given
    // only by number, and names that clash with the file syntax.
    void roundTripIsExact_data() {
        QTest::addColumn<RegValue>("value");
        // Every text row uses the name Text, so only the data differs from row to row.
        const auto text = [](const QString &t) { return RegValue::fromString(QStringLiteral("Text"), t); };
        // Square brackets and percent signs inside quoted text must not be read as a key header or
        // anything else.
        QTest::newRow("plain") << text(QStringLiteral("https://example.org/search.php?q=[%UTF8URL%]"));
        QTest::newRow("empty") << text(QString());
        QTest::newRow("quotes") << text(QStringLiteral("say \"hi\" \"\""));
        QTest::newRow("backslashes") << text(QStringLiteral("C:\\Program Files\\Ondrel\\"));
        QTest::newRow("UNC path") << text(QStringLiteral("\\\\server\\share"));
        // Text that already looks escaped must be escaped again when exported, or the import would
        // turn it into different text.
        QTest::newRow("escaped-looking") << text(QStringLiteral("\\\"\\n\\\\\""));
        // CR, LF and CRLF are separate rows because each must come back unchanged; the format test
        // shows that text with a line break is written as hex(1) bytes instead of a quoted string.
        QTest::newRow("CRLF") << text(QStringLiteral("first line\r\nsecond line\r\n"));
        QTest::newRow("LF") << text(QStringLiteral("a\nb"));
        QTest::newRow("CR") << text(QStringLiteral("a\rb\r"));
        QTest::newRow("only a line break") << text(QStringLiteral("\n"));
        // The explicit length of 12 keeps the NUL: "before" is 6 bytes, then the NUL, then "after"
        // with 5.
        QTest::newRow("NUL inside") << text(QString::fromUtf8("before\0after", 12));
        // A NUL at the very end must not be taken for the terminator that the export adds.
        QTest::newRow("NUL at the end") << text(QString::fromUtf8("end\0", 4));
        QTest::newRow("only NUL") << text(QString(QChar(0)));
        QTest::newRow("non-ASCII") << text(QStringLiteral("Grüße aus Köln, Ωμέγα, 日本語"));
        QTest::newRow("emoji") << text(QStringLiteral("😀👍🏽 family: 👨‍👩‍👧"));
        QTest::newRow("spaces around") << text(QStringLiteral("  padded  "));
        // U+2028 and U+0085 count as line separators in Unicode, so they too must not split the
        // exported line.
        QTest::newRow("tab, form feed, line separator") << text(QStringLiteral("a\tb\fc\u2028d\u0085e"));
        // Every character here has a meaning in the file syntax: brackets, equals sign, semicolon,
        // at sign, quotes and dash.
        QTest::newRow("format characters") << text(QStringLiteral("[x]=;@\"=\"-"));
        QTest::newRow("a dash") << text(QStringLiteral("-"));
        QTest::newRow("ends with a backslash") << text(QStringLiteral("dir\\"));
        // 300 + 2 + 300 = 602 characters, far past the 80-column limit, so the export has to wrap
        // a value that also holds a CRLF.
        QTest::newRow("long with breaks") << text(QString(300, QLatin1Char('y')) + QStringLiteral("\r\n") +
                                                  QString(300, QLatin1Char('z')));
        QTest::newRow("integer zero") << RegValue::fromInteger(QStringLiteral("N"), 0);
        QTest::newRow("integer -1") << RegValue::fromInteger(QStringLiteral("N"), -1);
        QTest::newRow("integer min") << RegValue::fromInteger(QStringLiteral("N"), std::numeric_limits<qint32>::min());
        QTest::newRow("integer max") << RegValue::fromInteger(QStringLiteral("N"), std::numeric_limits<qint32>::max());
        // As a qint32 this value is negative, so it checks how the sign bit is written and read.
        QTest::newRow("system colour") << RegValue::fromInteger(QStringLiteral("N"), qint32(0x80000008u));
        QTest::newRow("binary empty") << RegValue::fromBinary(QStringLiteral("B"), QByteArray());
        QTest::newRow("binary one byte") << RegValue::fromBinary(QStringLiteral("B"), QByteArray(1, '\0'));
        // 256 bytes, so every byte value appears once.
        QTest::newRow("binary wraps") << RegValue::fromBinary(QStringLiteral("B"), bytesUpTo(256));
        // 5000 bytes need many continuation lines at 80 columns.
        QTest::newRow("binary long") << RegValue::fromBinary(QStringLiteral("B"), bytesUpTo(5000));
        // Raw bytes under kind number 2 instead of the Binary kind; the export must keep that
        // number so the value comes back with the same kind.
        QTest::newRow("expandable text kind") << RegValue::fromBinary(QStringLiteral("X"), QByteArray("%\0P\0%\0\0\0", 8), 2);
        // Eight bytes under kind number 11, which must also survive as that number.
        QTest::newRow("64-bit kind") << RegValue::fromBinary(QStringLiteral("Q"),
                                                             QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8), 11);
        // Kind 0 with no data at all, the smallest raw case.
        QTest::newRow("kind without data") << RegValue::fromBinary(QStringLiteral("None"), QByteArray(), 0);
        // Integer kind with only 3 bytes instead of 4; it must come back with exactly these 3
        // bytes, so the export cannot pad or cut it as a dword.
        QTest::newRow("short integer data") << RegValue::fromBinary(QStringLiteral("Odd"), QByteArray("\x01\x02\x03", 3),
                                                                    RegType::Integer);
        // A null name is the default value, written as @ in the file.
        QTest::newRow("default value") << RegValue::fromString(QString(), QStringLiteral("the default"));
        QTest::newRow("name with quotes and backslashes")
            << RegValue::fromString(QStringLiteral("a \"quoted\" \\name\\"), QStringLiteral("v"));
        // A value literally named "@" has to be written as a quoted name to stay apart from the
        // default value.
        QTest::newRow("name @") << RegValue::fromString(QStringLiteral("@"), QStringLiteral("not the default"));
        // An equals sign or a semicolon inside a name must not end the name or start a comment.
        QTest::newRow("name with = and ;") << RegValue::fromInteger(QStringLiteral("x=1;y"), 5);
        QTest::newRow("non-ASCII name") << RegValue::fromBinary(QStringLiteral("Größe 😀"), QByteArray("\xff", 1));
    }
    void roundTripIsExact() {
        QFETCH(RegValue, value);
        auto source = newHive();
        // A key three levels deep, so its parents are exported as headers of their own.
        const QString key = QStringLiteral("Software\\Ondrel\\Main");
        // Neighbours before and after show that the value neither swallows nor breaks a line.
        QVERIFY(source->writeString(key, QStringLiteral("Before"), QStringLiteral("b")));
        // The value under test is written between the two neighbours.
        QVERIFY(source->writeValue(key, value));
        QVERIFY(source->writeInteger(key, QStringLiteral("After"), 1));
        QByteArray exported;
        roundTrip(*source, key, &exported);
        // A failed QVERIFY or QCOMPARE inside roundTrip only returns from that helper, so this
        // check stops the test before it goes on with bad bytes.
        if (QTest::currentTestFailed()) return;

        auto target = newHive();
        // A second import of the same bytes into yet another hive, so the single value can be
        // compared on its own.
        QVERIFY(RegistryFile::importText(*target, exported).ok);
        // RegValue equality covers name, kind and data, so a change of kind is caught as well as a
        // change of content.
        QCOMPARE(target->value(key, value.name), value);
        // The order of lines in the file must become the value order in the hive: Before, the
        // tested value, After.
        QCOMPARE(target->valueNames(key), (QStringList{QStringLiteral("Before"), value.name, QStringLiteral("After")}));
    }

    // A key named U+FEFF once read back as an empty name, so that its export visited the
    // same key without end.
    void keyNamedByteOrderMarkRoundTrips() {
        // A REGEDIT4 file whose only key has a last part made of the three UTF-8 bytes EF BB BF,
        // which encode U+FEFF.
        const QByteArray file("REGEDIT4\r\n[HKEY_CURRENT_USER\\A\\\xEF\xBB\xBF]");
        // 10 bytes of "REGEDIT4\r\n" plus 25 for the header (bracket, 17 root letters, backslash,
        // A, backslash, 3 mark bytes, bracket) give 35, so no other bytes have crept in.
        QCOMPARE(file.size(), 35);
        auto hive = newHive();
        const RegistryFile::ImportResult result = RegistryFile::importText(*hive, file);
        QVERIFY2(result.ok, qPrintable(result.error));
        // The mark must survive as the key's whole name rather than be dropped as an encoding
        // mark.
        QCOMPARE(hive->subKeyNames(QStringLiteral("A")), QStringList{QStringLiteral("\uFEFF")});
        QString error;
        // Passing an error string asks exportKey to report problems; an empty string afterwards
        // means none.
        const QByteArray exported = RegistryFile::exportKey(*hive, QStringLiteral("A"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Exact text expected: the version-5 header and a blank line, then the parent A without
        // values and the child named U+FEFF, each header followed by a blank line.
        QCOMPARE(decodeExport(exported), QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                                        "[HKEY_CURRENT_USER\\A]\r\n\r\n"
                                                        "[HKEY_CURRENT_USER\\A\\\uFEFF]\r\n\r\n"));
        roundTrip(*hive, QStringLiteral("A"));
    }

    // Texts that begin with a byte-order mark, odd characters and characters outside the
    // basic plane, as key name, value name and value, through a file and back.
    void unusualTextsSurviveAFile_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("byte-order mark alone") << QStringLiteral("\uFEFF");
        QTest::newRow("byte-order mark first") << QStringLiteral("\uFEFFname");
        QTest::newRow("two byte-order marks") << QStringLiteral("\uFEFF\uFEFF");
        QTest::newRow("swapped byte-order mark") << QStringLiteral("\uFFFEname");
        QTest::newRow("control characters") << QStringLiteral("\x01\x02\t\x1B[0m\x1F\x7F\u0085");
        QTest::newRow("non-BMP") << QStringLiteral("\U0001F600\U0001D11E\U00010000\U0010FFFD");
        QTest::newRow("mark then non-BMP") << QStringLiteral("\uFEFF\U0001F511");
    }
    void unusualTextsSurviveAFile() {
        QFETCH(QString, text);
        auto source = newHive();
        // The text becomes a key name under Software; the same text is also used below as a value
        // name, as value data and as a sub-key name.
        const QString key = QStringLiteral("Software\\") + text;
        QVERIFY(source->writeString(key, text, text));
        QVERIFY(source->writeString(key, QStringLiteral("Plain"), text));
        QVERIFY(source->createKey(key + QLatin1Char('\\') + text));
        QByteArray exported;
        // Exporting Software takes in the key, both values and the sub-key in one file.
        roundTrip(*source, QStringLiteral("Software"), &exported);
        if (QTest::currentTestFailed()) return;

        // Three forms of the same file: the UTF-16 export, its text as UTF-8 without a mark, and
        // UTF-8 after EF BB BF; only a mark at the very start of the file is an encoding mark, so
        // marks inside names and values must stay.
        for (const QByteArray &file :
             {exported, decodeExport(exported).toUtf8(), "\xEF\xBB\xBF" + decodeExport(exported).toUtf8()}) {
            auto target = newHive();
            QVERIFY(RegistryFile::importText(*target, file).ok);
            // The key and its sub-key must read back with the text as their only name.
            QCOMPARE(target->subKeyNames(QStringLiteral("Software")), QStringList{text});
            QCOMPARE(target->subKeyNames(key), QStringList{text});
            // Both value names in the written order, and both values read back as the text.
            QCOMPARE(target->valueNames(key), (QStringList{text, QStringLiteral("Plain")}));
            QCOMPARE(target->readString(key, text), std::optional<QString>(text));
            QCOMPARE(target->readString(key, QStringLiteral("Plain")), std::optional<QString>(text));
        }
    }

    // A damaged store can hold a sub-key whose name leads back to its parent or elsewhere:
    // its branch is left out with an error, the rest is exported, and no file is written.
    void indistinguishableSubKeyEndsItsBranch_data() {
        // Each row is a name written straight into the store for the key A\B.
        QTest::addColumn<QString>("storedName");
        // An empty name makes the sub-key's path the same as its parent A.
        QTest::newRow("empty") << QString();
        QTest::newRow("separator") << QStringLiteral("\\");
        // This name makes the path of A's sub-key equal to the deeper key A\B\C.
        QTest::newRow("path of another key") << QStringLiteral("B\\C");
    }
    void indistinguishableSubKeyEndsItsBranch() {
        QFETCH(QString, storedName);
        // The test builds its own path because the file is edited through SQLite directly while no
        // hive object is open on it.
        const QString path = QDir::homePath() + QStringLiteral("/hives/damaged%1.sqlite").arg(++m_counter);
        {
            RegistryHive hive(path);
            // Writing A\B\C creates A and A\B as parents, and A\B is the key renamed below.
            QVERIFY(hive.writeString(QStringLiteral("A\\B\\C"), QStringLiteral("deep"), QStringLiteral("1")));
            QVERIFY(hive.writeString(QStringLiteral("A\\D"), QStringLiteral("kept"), QStringLiteral("2")));
        }
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        // Renames the row whose fold column is 'a\b' to the row's name, working on the hive's own
        // keys table and name and fold columns.
        const QByteArray sql = "UPDATE keys SET name = '" + storedName.toUtf8() + "' WHERE fold = 'a\\b'";
        // No callback and no error message are needed; only the status code is checked.
        QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);

        RegistryHive hive(path);
        QString error;
        // The export still returns text when it reports an error, so its content can be checked.
        const QString text = decodeExport(RegistryFile::exportKey(hive, QStringLiteral("A"), &error));
        // The error names the sub-key whose path cannot be told apart from another key.
        QVERIFY(error.contains(QStringLiteral("cannot be told apart")));
        // The healthy sibling D is exported with its value directly after its header.
        QVERIFY(text.contains(QStringLiteral("[HKEY_CURRENT_USER\\A\\D]\r\n\"kept\"=\"2\"")));
        // A appears only once, so the damaged child was not written a second time under the same
        // path.
        QCOMPARE(text.count(QStringLiteral("[HKEY_CURRENT_USER\\A]")), 1);
        // Nothing below the damaged sub-key is exported, not even C with its value.
        QVERIFY(!text.contains(QStringLiteral("\"deep\"")));

        const QString target = QDir::homePath() + QStringLiteral("/damaged.reg");
        error.clear();
        // Export to a file fails with the same error and does not write the part that could be
        // exported.
        QVERIFY(!RegistryFile::exportKeyToFile(hive, QStringLiteral("A"), target, &error));
        QVERIFY(error.contains(QStringLiteral("cannot be told apart")));
        QVERIFY(!QFile::exists(target));
    }

    void nestingDepthIsLimited() {
        // Builds a path of depth parts named k0, k1 and so on; chain(3) gives k0\k1\k2.
        const auto chain = [](int depth) {
            QStringList parts;
            for (int i = 0; i < depth; ++i) parts << QStringLiteral("k%1").arg(i);
            return parts.join(QLatin1Char('\\'));
        };
        const int limit = RegistryFile::kMaxKeyDepth;
        auto hive = newHive();
        // A chain of exactly kMaxKeyDepth levels, the deepest the export allows.
        QVERIFY(hive->createKey(chain(limit)));
        QString error;
        // Only the error output matters here; the exported bytes are discarded.
        RegistryFile::exportKey(*hive, QStringLiteral("k0"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        roundTrip(*hive, QStringLiteral("k0"));

        // One level more is refused on the way out and on the way in.
        QVERIFY(hive->createKey(chain(limit + 1)));
        // error is still empty from the check above, so any text in it comes from this export.
        RegistryFile::exportKey(*hive, QStringLiteral("k0"), &error);
        QVERIFY(error.contains(QStringLiteral("deeper than %1").arg(limit)));
        auto target = newHive();
        const QString tooDeep = QStringLiteral("REGEDIT4\r\n[HKEY_CURRENT_USER\\%1]\r\n").arg(chain(limit + 1));
        const RegistryFile::ImportResult result = RegistryFile::importText(*target, tooDeep.toUtf8());
        QVERIFY(!result.ok);
        // Import errors start with the number of the line at fault.
        QVERIFY2(result.error.startsWith(QStringLiteral("line 2:")), qPrintable(result.error));
        // A refused import creates nothing, not even the first levels of the chain.
        QVERIFY(!target->keyExists(QStringLiteral("k0")));
        // A hostile file with a very long path fails the same way instead of exhausting the stack.
        const QString huge = QStringLiteral("REGEDIT4\r\n[HKCU\\%1]\r\n").arg(QStringLiteral("a\\").repeated(500000));
        QVERIFY(!RegistryFile::importText(*target, huge.toUtf8()).ok);
    }

    void exportHasTheFileFormat() {
        auto hive = newHive();
        const QString key = QStringLiteral("Software\\Ondrel");
        // The value ends with a backslash, so the escape of the last character just before the
        // closing quote is checked.
        QVERIFY(hive->writeString(key, QStringLiteral("InstallDir"), QStringLiteral("C:\\Ondrel\\")));
        // A null name is the default value of the key Main.
        QVERIFY(hive->writeString(key + QStringLiteral("\\Main"), QString(), QStringLiteral("d")));
        QVERIFY(hive->writeInteger(key + QStringLiteral("\\Main"), QStringLiteral("StartUpMode"), 4));
        // A text with CRLF, which the export writes as bytes instead of as a quoted string.
        QVERIFY(hive->writeString(key + QStringLiteral("\\Main"), QStringLiteral("Lines"), QStringLiteral("a\r\nb")));
        // 100 bytes take about 300 characters as "xx," pairs, so they must be spread over several
        // lines of at most 80 characters.
        QVERIFY(hive->writeBinary(key + QStringLiteral("\\Pos"), QStringLiteral("Bands"), bytesUpTo(100)));
        const QByteArray bytes = RegistryFile::exportKey(*hive, key);
        // The export is UTF-16 with the little-endian mark FF FE in front.
        QVERIFY(bytes.startsWith("\xFF\xFE"));
        const QString text = decodeExport(bytes);
        // The version-5 header, a blank line, then the exported key first of all.
        QVERIFY(text.startsWith(
            QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Ondrel]\r\n")));
        QVERIFY(text.contains(QStringLiteral("\r\n\"InstallDir\"=\"C:\\\\Ondrel\\\\\"\r\n")));
        // The default value is written as @= and an integer as dword: with eight lowercase hex
        // digits, so 4 becomes 00000004.
        QVERIFY(text.contains(
            QStringLiteral("\r\n[HKEY_CURRENT_USER\\Software\\Ondrel\\Main]\r\n@=\"d\"\r\n\"StartUpMode\"=dword:00000004\r\n")));
        // The text's UTF-16LE bytes in hex plus a two-byte terminator: a is 61 00, CR 0d 00, LF 0a
        // 00, b 62 00, then 00 00.
        QVERIFY(text.contains(QStringLiteral("\"Lines\"=hex(1):61,00,0d,00,0a,00,62,00,00,00\r\n")));
        // Binary data is written as hex: followed by comma-separated bytes.
        QVERIFY(text.contains(QStringLiteral("\"Bands\"=hex:00,01,02,")));
        // Every LF belongs to a CRLF, so no line ends with a bare LF.
        QCOMPARE(text.count(QLatin1Char('\n')), text.count(QStringLiteral("\r\n")));
        // Splitting on CRLF checks every line, continuation lines included, against the
        // 80-character limit.
        for (const QString &line : text.split(QStringLiteral("\r\n"))) QVERIFY2(line.size() <= 80, qPrintable(line));
        QVERIFY(text.endsWith(QStringLiteral("\r\n")));
    }

    void exportsNestedKeysAndNothingElse() {
        auto source = newHive();
        const QString key = QStringLiteral("Software\\Ondrel");
        QVERIFY(source->writeString(key, QStringLiteral("InstallDir"), QStringLiteral("/opt/ondrel")));
        QVERIFY(source->writeInteger(key + QStringLiteral("\\Main"), QStringLiteral("StartUpMode"), 2));
        // A value name with a colon and an empty text as its data.
        QVERIFY(source->writeString(key + QStringLiteral("\\Proxy\\Servers"), QStringLiteral("proxy:8080"), QString()));
        QVERIFY(source->writeString(key + QStringLiteral("\\Proxy\\Servers"), QStringLiteral("other:3128"), QString()));
        // Empty has no values and only a sub-key without values, yet both must appear in the
        // export.
        QVERIFY(source->createKey(key + QStringLiteral("\\Empty\\Deeper Empty")));
        QVERIFY(source->writeBinary(key + QStringLiteral("\\Pos\\tlbStandardBtn"), QStringLiteral("Layout"), bytesUpTo(90)));
        // Cyrillic name and data under a key with accented letters.
        QVERIFY(source->writeString(key + QStringLiteral("\\Ünïcødé"), QStringLiteral("ключ"), QStringLiteral("значение")));
        // Keys beside the exported one stay out, even when their names start the same way.
        QVERIFY(source->writeString(QStringLiteral("Software\\Ondrel2"), QStringLiteral("x"), QStringLiteral("y")));
        // A value on the parent of the exported key, which must stay out of the file as well.
        QVERIFY(source->writeString(QStringLiteral("Software"), QStringLiteral("Parent"), QStringLiteral("y")));

        QByteArray exported;
        roundTrip(*source, key, &exported);
        const QString text = decodeExport(exported);
        // Ondrel2 starts like the exported key but is only its sibling.
        QVERIFY(!text.contains(QStringLiteral("Ondrel2")));
        QVERIFY(!text.contains(QStringLiteral("Parent")));
        // An empty key still gets its own header line.
        QVERIFY(text.contains(QStringLiteral("[HKEY_CURRENT_USER\\Software\\Ondrel\\Empty\\Deeper Empty]")));

        auto target = newHive();
        QVERIFY(RegistryFile::importText(*target, exported).ok);
        QVERIFY(!target->keyExists(QStringLiteral("Software\\Ondrel2")));
        // Importing the header alone creates the empty key.
        QVERIFY(target->keyExists(key + QStringLiteral("\\Empty\\Deeper Empty")));
        // The two values come back in the order they were written.
        QCOMPARE(target->valueNames(key + QStringLiteral("\\Proxy\\Servers")),
                 (QStringList{QStringLiteral("proxy:8080"), QStringLiteral("other:3128")}));
    }

    void exportSpellsKeysAsStored() {
        auto hive = newHive();
        QVERIFY(hive->writeInteger(QStringLiteral("Software\\Ondrel\\Main"), QStringLiteral("StartUpMode"), 1));
        // The key is asked for in another case and with separators at both ends, yet the headers
        // use the spelling stored in the hive.
        const QString text = decodeExport(RegistryFile::exportKey(*hive, QStringLiteral("\\SOFTWARE\\ondrel\\")));
        // The CRLF on both sides makes the match a whole line, not just a part of a longer header.
        QVERIFY2(text.contains(QStringLiteral("\r\n[HKEY_CURRENT_USER\\Software\\Ondrel]\r\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\r\n[HKEY_CURRENT_USER\\Software\\Ondrel\\Main]\r\n")), qPrintable(text));
    }

    void exportOfMissingKeyHoldsOnlyTheHeader() {
        auto hive = newHive();
        // No error string is passed; a missing key gives no keys at all.
        const QString text = decodeExport(RegistryFile::exportKey(*hive, QStringLiteral("Software\\Missing")));
        // Only the header and the blank line after it.
        QCOMPARE(text, QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"));
    }

    void importMergesIntoExistingKeys() {
        auto hive = newHive();
        const QString key = QStringLiteral("Software\\Ondrel\\Main");
        QVERIFY(hive->writeString(key, QStringLiteral("Kept"), QStringLiteral("old")));
        QVERIFY(hive->writeString(key, QStringLiteral("Changed"), QStringLiteral("old")));
        // A hand-written version-5 file in UTF-16; "changed" in lower case must match the existing
        // value Changed.
        const QByteArray file =
            utf16File(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                     "[HKEY_CURRENT_USER\\Software\\Ondrel\\Main]\r\n"
                                     "\"changed\"=\"new\"\r\n"
                                     "\"Added\"=dword:0000000a\r\n"));
        const RegistryFile::ImportResult result = RegistryFile::importText(*hive, file);
        QVERIFY2(result.ok, qPrintable(result.error));
        // One key header in the file, so one key written, even though the key already existed.
        QCOMPARE(result.keysWritten, 1);
        // Both value lines count, the replaced value and the new one.
        QCOMPARE(result.valuesWritten, 2);
        // Kept stays untouched, Changed keeps its place and its stored spelling, and Added goes
        // last.
        QCOMPARE(hive->valueNames(key),
                 (QStringList{QStringLiteral("Kept"), QStringLiteral("Changed"), QStringLiteral("Added")}));
        QCOMPARE(hive->readString(key, QStringLiteral("Changed")), QStringLiteral("new"));
        // dword:0000000a is 10 in decimal.
        QCOMPARE(hive->readInteger(key, QStringLiteral("Added")), 10);
    }

    void importDeletesKeysAndValues() {
        auto hive = newHive();
        const QString key = QStringLiteral("Software\\Ondrel");
        QVERIFY(hive->writeString(key + QStringLiteral("\\Main"), QStringLiteral("Doomed"), QStringLiteral("x")));
        QVERIFY(hive->writeString(key + QStringLiteral("\\Main"), QStringLiteral("Kept"), QStringLiteral("x")));
        QVERIFY(hive->writeString(key + QStringLiteral("\\Main"), QString(), QStringLiteral("default")));
        QVERIFY(hive->writeString(key + QStringLiteral("\\Proxy\\Servers"), QStringLiteral("a"), QString()));
        // ProxyOther starts like Proxy but is a sibling and must survive the deletion of Proxy.
        QVERIFY(hive->writeString(key + QStringLiteral("\\ProxyOther"), QStringLiteral("a"), QString()));
        const QByteArray file =
            utf16File(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                     "[-HKEY_CURRENT_USER\\Software\\Ondrel\\Proxy]\r\n\r\n"
                                     "[-HKEY_CURRENT_USER\\Software\\Ondrel\\Never There]\r\n\r\n"
                                     "[HKEY_CURRENT_USER\\Software\\Ondrel\\Main]\r\n"
                                     "\"DOOMED\"=-\r\n"
                                     "@=-\r\n"
                                     "\"Missing\"=-\r\n"));
        const RegistryFile::ImportResult result = RegistryFile::importText(*hive, file);
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(!hive->keyExists(key + QStringLiteral("\\Proxy")));
        QVERIFY(!hive->keyExists(key + QStringLiteral("\\Proxy\\Servers")));
        QVERIFY(hive->keyExists(key + QStringLiteral("\\ProxyOther")));
        QVERIFY(!hive->keyExists(key + QStringLiteral("\\Never There")));
        // Only Kept is left of the three values in Main.
        QCOMPARE(hive->valueNames(key + QStringLiteral("\\Main")), QStringList{QStringLiteral("Kept")});
    }

    void readsOtherEncodingsAndTheOlderHeader_data() {
        QTest::addColumn<QByteArray>("file");
        // The body uses LF line ends; the Bytes value goes on in an indented line after a trailing
        // backslash.
        const QString body = QStringLiteral(
            "[HKEY_CURRENT_USER\\Software\\Ondrel\\Main]\n"
            "\"Sprache\"=\"Deutsch – Grüße\"\n"
            "\"Mode\"=dword:00000003\n"
            "\"Bytes\"=hex:de,ad,\\\n"
            "  be,ef\n");
        // The older REGEDIT4 header with UTF-8 text and LF line ends.
        QTest::newRow("REGEDIT4, UTF-8, LF") << (QStringLiteral("REGEDIT4\n\n") + body).toUtf8();
        // UTF-8 after the mark EF BB BF, with the version-5 header.
        QTest::newRow("version 5, UTF-8 with BOM")
            << QByteArray("\xEF\xBB\xBF") + (QStringLiteral("Windows Registry Editor Version 5.00\n\n") + body).toUtf8();
        // UTF-16 with its mark, every LF replaced by CRLF.
        QTest::newRow("version 5, UTF-16, CRLF")
            << utf16File(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n") +
                         QString(body).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
        // Blank lines before the header, comments starting with ;, spaces around the equals sign
        // and at the end of the line, DWORD and HEX in capitals, and a dword without leading
        // zeros.
        QTest::newRow("short root name, comments, blank lines, spaces")
            << QStringLiteral(
                   "\n\nREGEDIT4\n; a comment\n\n[HKCU\\Software\\Ondrel\\Main]\n  \"Sprache\" = \"Deutsch – Grüße\"  \n"
                   "; another\n\"Mode\"=DWORD:3\n\"Bytes\"=HEX:DE,AD,BE,EF\n")
                   .toUtf8();
        // CR alone ends each line; section drops the body's own key line, which this row replaces
        // with the root name in lower case.
        QTest::newRow("lower-case root, CR line ends")
            << (QStringLiteral("REGEDIT4\r\r[hkey_current_user\\Software\\Ondrel\\Main]\r") +
                QString(body).section(QLatin1Char('\n'), 1).replace(QLatin1Char('\n'), QLatin1Char('\r')))
                   .toUtf8();
    }
    void readsOtherEncodingsAndTheOlderHeader() {
        QFETCH(QByteArray, file);
        auto hive = newHive();
        const RegistryFile::ImportResult result = RegistryFile::importText(*hive, file);
        QVERIFY2(result.ok, qPrintable(result.error));
        const QString key = QStringLiteral("Software\\Ondrel\\Main");
        // Every row must produce the same three values in the same order.
        QCOMPARE(hive->valueNames(key),
                 (QStringList{QStringLiteral("Sprache"), QStringLiteral("Mode"), QStringLiteral("Bytes")}));
        QCOMPARE(hive->readString(key, QStringLiteral("Sprache")), QStringLiteral("Deutsch – Grüße"));
        QCOMPARE(hive->readInteger(key, QStringLiteral("Mode")), 3);
        // The continued line joins up with the first part: de ad followed by be ef.
        QCOMPARE(hive->readBinary(key, QStringLiteral("Bytes")), QByteArray("\xde\xad\xbe\xef"));
    }

    void malformedInputChangesNothing_data() {
        QTest::addColumn<QString>("text");
        // The line number that must open the error text.
        QTest::addColumn<int>("line");
        const QString header = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n");
        // Every case starts with good lines that would change the hive if they were applied.
        const QString good = header + QStringLiteral(
                                          "[HKEY_CURRENT_USER\\Software\\Ondrel\\Main]\r\n"
                                          "\"Existing\"=\"overwritten\"\r\n"
                                          "\"New\"=dword:00000001\r\n"
                                          "[-HKEY_CURRENT_USER\\Software\\Ondrel\\Doomed]\r\n"
                                          "[HKEY_CURRENT_USER\\Software\\Ondrel\\Main]\r\n");
        // No header at all, so the first line is already wrong.
        QTest::newRow("no header") << QStringLiteral("[HKEY_CURRENT_USER\\Software\\Ondrel\\Main]\r\n\"a\"=\"b\"\r\n") << 1;
        QTest::newRow("wrong header") << QStringLiteral("\r\nWindows Registry Editor Version 6.00\r\n") << 2;
        QTest::newRow("empty") << QString() << 1;
        QTest::newRow("value outside a key") << header + QStringLiteral("\"a\"=\"b\"\r\n") << 3;
        QTest::newRow("key without bracket") << good + QStringLiteral("[HKEY_CURRENT_USER\\Software\r\n") << 8;
        QTest::newRow("other root") << good + QStringLiteral("[HKEY_LOCAL_MACHINE\\Software\\Ondrel]\r\n") << 8;
        // The root alone cannot be written to as a key.
        QTest::newRow("root itself") << good + QStringLiteral("[HKEY_CURRENT_USER]\r\n") << 8;
        QTest::newRow("unquoted name") << good + QStringLiteral("name=\"b\"\r\n") << 8;
        QTest::newRow("missing equals sign") << good + QStringLiteral("\"name\" \"b\"\r\n") << 8;
        QTest::newRow("unclosed name") << good + QStringLiteral("\"name=\"b\r\n") << 8;
        QTest::newRow("unclosed text") << good + QStringLiteral("\"name\"=\"b\r\n") << 8;
        QTest::newRow("text with trailing junk") << good + QStringLiteral("\"name\"=\"b\" junk\r\n") << 8;
        // Nine hex digits, one more than a dword holds.
        QTest::newRow("dword too long") << good + QStringLiteral("\"n\"=dword:123456789\r\n") << 8;
        QTest::newRow("dword not hexadecimal") << good + QStringLiteral("\"n\"=dword:xyz\r\n") << 8;
        QTest::newRow("dword empty") << good + QStringLiteral("\"n\"=dword:\r\n") << 8;
        QTest::newRow("bad hex byte") << good + QStringLiteral("\"n\"=hex:01,1g\r\n") << 8;
        // A hex byte with three digits.
        QTest::newRow("hex byte too long") << good + QStringLiteral("\"n\"=hex:01,123\r\n") << 8;
        QTest::newRow("hex without kind number") << good + QStringLiteral("\"n\"=hex():01\r\n") << 8;
        // qword is not one of the recognised data forms.
        QTest::newRow("unknown data") << good + QStringLiteral("\"n\"=qword:1\r\n") << 8;
        QTest::newRow("error after a continued line")
            << good + QStringLiteral("\"ok\"=hex:01,\\\r\n  02,\\\r\n  03\r\n\"bad\"=hex:zz\r\n") << 11;
        QTest::newRow("bad continued line") << good + QStringLiteral("\"bad\"=hex:01,\\\r\n  02,zz\r\n") << 8;
    }
    void malformedInputChangesNothing() {
        QFETCH(QString, text);
        QFETCH(int, line);
        auto hive = newHive();
        const QString key = QStringLiteral("Software\\Ondrel");
        QVERIFY(hive->writeString(key + QStringLiteral("\\Main"), QStringLiteral("Existing"), QStringLiteral("original")));
        // This key is removed by the good lines in every row, so the change would show if they
        // were applied.
        QVERIFY(hive->writeString(key + QStringLiteral("\\Doomed"), QStringLiteral("v"), QStringLiteral("kept")));
        // Snapshot of everything under Software, taken before any import.
        const QStringList before = dump(*hive, QStringLiteral("Software"));

        // Both encodings go to the same hive; the second run also shows that the first failure
        // left the hive unchanged.
        for (const QByteArray &file : {utf16File(text), text.toUtf8()}) {
            const RegistryFile::ImportResult result = RegistryFile::importText(*hive, file);
            QVERIFY(!result.ok);
            QVERIFY2(result.error.startsWith(QStringLiteral("line %1:").arg(line)), qPrintable(result.error));
            // Nothing counts as written, not even the good lines before the error, as the import
            // applies all of its lines or none.
            QCOMPARE(result.keysWritten, 0);
            QCOMPARE(result.valuesWritten, 0);
            QCOMPARE(dump(*hive, QStringLiteral("Software")), before);
        }
    }

    void fileFunctionsRoundTrip() {
        auto source = newHive();
        const QString key = QStringLiteral("Software\\Ondrel");
        // Markup with quotes and CRLF, so escaping and hex text both pass through a real file.
        QVERIFY(source->writeString(key + QStringLiteral("\\Main"), QStringLiteral("LastVisited"),
                                    QStringLiteral("<a>\r\n\"b\"</a>")));
        QVERIFY(source->writeInteger(key + QStringLiteral("\\Pos"), QStringLiteral("Left"), -20));
        // Spaces in the folder name and in the file name.
        const QString path = QDir::homePath() + QStringLiteral("/export folder/Ondrel settings.reg");
        // The folder is made here, because export to a file is expected to fail for a missing
        // folder.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QString error;
        QVERIFY2(RegistryFile::exportKeyToFile(*source, key, path, &error), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file on disk holds exactly the bytes that exportKey returns.
        QCOMPARE(file.readAll(), RegistryFile::exportKey(*source, key));

        auto target = newHive();
        // importFile reads the file that was just written.
        const RegistryFile::ImportResult result = RegistryFile::importFile(*target, path);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(dump(*target, key), dump(*source, key));
    }

    void fileErrorsAreReported() {
        auto hive = newHive();
        QVERIFY(hive->writeString(QStringLiteral("Main"), QStringLiteral("x"), QStringLiteral("y")));
        // A file that does not exist gives a failed result with an error text.
        const RegistryFile::ImportResult missing =
            RegistryFile::importFile(*hive, QDir::homePath() + QStringLiteral("/missing.reg"));
        QVERIFY(!missing.ok);
        QVERIFY(!missing.error.isEmpty());
        // A pipe or a device named as a settings file is refused, not read (for ever).
        const QString pipe = QDir::homePath() + QStringLiteral("/pipe.reg");
        // mkfifo makes a named pipe; reading it would wait until something writes to it.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString zero = QDir::homePath() + QStringLiteral("/zero.reg");
        // A symbolic link to /dev/zero, a device that never reaches its end.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zero));
        for (const QString &path : {pipe, zero}) {
            const RegistryFile::ImportResult refused = RegistryFile::importFile(*hive, path);
            QVERIFY(!refused.ok);
            QVERIFY(!refused.error.isEmpty());
        }
        // The refused imports left the existing value as it was.
        QCOMPARE(hive->readString(QStringLiteral("Main"), QStringLiteral("x")), QStringLiteral("y"));
        QString error;
        // The folder does not exist, and the export reports an error instead of creating it.
        QVERIFY(!RegistryFile::exportKeyToFile(*hive, QStringLiteral("Main"),
                                               QDir::homePath() + QStringLiteral("/no/such/folder/x.reg"), &error));
        QVERIFY(!error.isEmpty());
    }
};

ONDREL_TEST_MAIN(RegistryFileTest)
#include "tst_registryfile.moc"
