// The hive in one process: keys, kinds, value order, case rules, deletion, transactions and
// persistence, on real SQLite files in the test's own profile.

#include "HiveTestSupport.h"
#include "platform/RegistryHive.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <sqlite3.h>

#include <limits>
#include <memory>
#include <utility>

using ondrel::RegistryHive;
using ondrel::RegValue;
namespace RegType = ondrel::RegType;

namespace {

// ~/hives/<name>.sqlite, the file of one hive in the test's home folder.
QString hivePath(const QString &name) { return QDir::homePath() + QStringLiteral("/hives/") + name + QStringLiteral(".sqlite"); }

// All 256 byte values, each once, from 0 to 255.
QByteArray allBytes() {
    QByteArray bytes;
    for (int i = 0; i < 256; ++i) bytes.append(char(i));
    return bytes;
}

}  // namespace

// Qt Test cases for RegistryHive, run against fresh SQLite files in the test's home folder, apart
// from the in-memory cases.
class RegistryHiveTest : public QObject {
    Q_OBJECT

private:
    // Replaced by init before each test function and destroyed by cleanup after it.
    std::unique_ptr<RegistryHive> m_hive;
    // Gives the names hive1, hive2 and so on; tests that build their own file names raise it too,
    // so no two names meet in one run.
    int m_counter = 0;

    // A fresh hive file for every test function.
    RegistryHive &hive() { return *m_hive; }

private Q_SLOTS:
    // Qt Test calls init before each test function, so every function starts with a new, empty
    // file.
    void init() {
        m_hive = std::make_unique<RegistryHive>(hivePath(QStringLiteral("hive%1").arg(++m_counter)));
        // A fresh path must give a hive kept on disk, and nothing moved aside.
        QVERIFY(m_hive->isPersistent());
        QVERIFY(m_hive->movedAsidePath().isEmpty());
    }
    // Destroys the hive after each function, before the next init opens a new one.
    void cleanup() { m_hive.reset(); }

    void defaultPathFollowsConfigHome() {
        // The expected path is built from XDG_CONFIG_HOME as set in this process.
        QCOMPARE(RegistryHive::defaultPath(),
                 qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/ondrel/registry.sqlite"));
    }

    void createsKeysWithParents_data() {
        // The path handed to createKey.
        QTest::addColumn<QString>("created");
        // Another spelling of the same key, used for the lookup.
        QTest::addColumn<QString>("lookedUp");
        // The parent whose listing must show the child.
        QTest::addColumn<QString>("parent");
        // The child's name as it was created.
        QTest::addColumn<QString>("child");
        QTest::newRow("nested") << "Software\\Ondrel\\Main"
                                << "Software\\Ondrel\\Main"
                                << "Software\\Ondrel"
                                << "Main";
        // Leading, doubled and trailing backslashes are ignored, so this names
        // Software\Ondrel\Pos.
        QTest::newRow("stray separators") << "\\Software\\\\Ondrel\\Pos\\"
                                          << "Software\\Ondrel\\Pos"
                                          << "Software\\Ondrel"
                                          << "Pos";
        // The lookups use other cases, while the listing shows the stored spelling Proxy.
        QTest::newRow("other case") << "Software\\Ondrel\\Proxy"
                                    << "SOFTWARE\\ondrel\\PROXY"
                                    << "software\\ONDREL"
                                    << "Proxy";
        // Case folding of Ü and ü; the CJK part has no case.
        QTest::newRow("non-ASCII") << QStringLiteral("Software\\Ondrel\\Überblick\\日本語")
                                   << QStringLiteral("software\\ondrel\\überblick\\日本語")
                                   << QStringLiteral("Software\\Ondrel\\ÜBERBLICK") << QStringLiteral("日本語");
        // Seven levels at once; all six parents must be created.
        QTest::newRow("deep") << "A\\B\\C\\D\\E\\F\\G"
                              << "a\\b\\c\\d\\e\\f\\g"
                              << "A\\B\\C\\D\\E\\F"
                              << "G";
    }
    void createsKeysWithParents() {
        QFETCH(QString, created);
        QFETCH(QString, lookedUp);
        QFETCH(QString, parent);
        QFETCH(QString, child);
        // The key is missing before createKey, so the test sees it being made.
        QVERIFY(!hive().keyExists(lookedUp));
        QVERIFY(hive().createKey(created));
        QVERIFY(hive().keyExists(lookedUp));
        QVERIFY(hive().keyExists(parent));
        // The parent lists exactly one child, the created one.
        QCOMPARE(hive().subKeyNames(parent), QStringList{child});
        QVERIFY(hive().createKey(lookedUp));  // an existing key is no error and no duplicate
        QCOMPARE(hive().subKeyNames(parent), QStringList{child});
        // A new key holds no values.
        QVERIFY(hive().values(lookedUp).isEmpty());
    }

    void subKeysAreListedWithTheirOwnSpelling() {
        for (const QString &name :
             {QStringLiteral("Pos"), QStringLiteral("main"), QStringLiteral("Proxy"), QStringLiteral("ÄÖÜ")})
            QVERIFY(hive().createKey(QStringLiteral("Software\\Ondrel\\") + name));
        // Servers is a grandchild, so it must not appear in the listing of Software\Ondrel.
        QVERIFY(hive().createKey(QStringLiteral("Software\\Ondrel\\Proxy\\Servers")));
        // The expected list puts main before Pos, although main was created later and sorts after
        // Pos when case counts, and ÄÖÜ comes last.
        QCOMPARE(hive().subKeyNames(QStringLiteral("software\\ondrel")),
                 (QStringList{QStringLiteral("main"), QStringLiteral("Pos"), QStringLiteral("Proxy"), QStringLiteral("ÄÖÜ")}));
        // Only direct children are listed, so Software shows Ondrel alone.
        QCOMPARE(hive().subKeyNames(QStringLiteral("Software")), QStringList{QStringLiteral("Ondrel")});
        // A missing key has no sub-keys, and listing it is no error.
        QVERIFY(hive().subKeyNames(QStringLiteral("Software\\Missing")).isEmpty());
    }

    void readsBackEveryKind_data() {
        QTest::addColumn<RegValue>("value");
        QTest::newRow("text") << RegValue::fromString(QStringLiteral("StartPage"), QStringLiteral("https://example.org/"));
        QTest::newRow("empty text") << RegValue::fromString(QStringLiteral("Empty"), QString());
        // The length 7 keeps the NUL: a, NUL, b, CR, LF, c.
        QTest::newRow("text with NUL and breaks")
            << RegValue::fromString(QStringLiteral("Odd"), QString::fromUtf8("a\0b\r\nc", 7));
        QTest::newRow("non-ASCII text") << RegValue::fromString(QStringLiteral("Sprache"), QStringLiteral("Grüße, 日本語, 😀"));
        // 100000 characters of text.
        QTest::newRow("long text") << RegValue::fromString(QStringLiteral("Long"), QString(100000, QLatin1Char('x')));
        QTest::newRow("zero") << RegValue::fromInteger(QStringLiteral("Zero"), 0);
        QTest::newRow("negative") << RegValue::fromInteger(QStringLiteral("Negative"), -1);
        QTest::newRow("smallest") << RegValue::fromInteger(QStringLiteral("Min"), std::numeric_limits<qint32>::min());
        QTest::newRow("largest") << RegValue::fromInteger(QStringLiteral("Max"), std::numeric_limits<qint32>::max());
        // Negative as a qint32, so the sign must survive the store.
        QTest::newRow("colour") << RegValue::fromInteger(QStringLiteral("Colour"), qint32(0x80000008u));
        QTest::newRow("binary") << RegValue::fromBinary(QStringLiteral("Bytes"), allBytes());
        QTest::newRow("empty binary") << RegValue::fromBinary(QStringLiteral("None"), QByteArray());
        // 256 × 4096 = 1,048,576 bytes.
        QTest::newRow("large binary") << RegValue::fromBinary(QStringLiteral("Large"), allBytes().repeated(4096));
        // A null name stands for the default value.
        QTest::newRow("default value") << RegValue::fromString(QString(), QStringLiteral("the default"));
    }
    void readsBackEveryKind() {
        QFETCH(RegValue, value);
        const QString key = QStringLiteral("Software\\Ondrel\\Kinds");
        QVERIFY(hive().writeValue(key, value));
        // valueExists, value and values must all agree on the single written value.
        QVERIFY(hive().valueExists(key, value.name));
        QCOMPARE(hive().value(key, value.name), value);
        QCOMPARE(hive().values(key), QList<RegValue>{value});

        const auto text = hive().readString(key, value.name);
        const auto number = hive().readInteger(key, value.name);
        const auto bytes = hive().readBinary(key, value.name);
        // Exactly the reader of the value's kind answers; the others see no value of theirs.
        QCOMPARE(text.has_value(), value.type == RegType::String);
        QCOMPARE(number.has_value(), value.type == RegType::Integer);
        QCOMPARE(bytes.has_value(), value.type == RegType::Binary);
        // Whichever reader answers must return the same content as RegValue's own accessors.
        if (text) QCOMPARE(*text, value.text());
        if (number) QCOMPARE(*number, value.integer());
        if (bytes) QCOMPARE(*bytes, value.data);
    }

    void typedWritersStoreTheirKinds() {
        const QString key = QStringLiteral("Main");
        QVERIFY(hive().writeString(key, QStringLiteral("S"), QStringLiteral("text")));
        QVERIFY(hive().writeInteger(key, QStringLiteral("I"), -42));
        QVERIFY(hive().writeBinary(key, QStringLiteral("B"), QByteArray("\x00\x01", 2)));
        QCOMPARE(hive().value(key, QStringLiteral("S"))->type, RegType::String);
        QCOMPARE(hive().value(key, QStringLiteral("I"))->type, RegType::Integer);
        // -42 is stored as four little-endian bytes of two's complement: 0xFFFFFFD6 gives d6 ff ff
        // ff.
        QCOMPARE(hive().value(key, QStringLiteral("I"))->data, QByteArray("\xd6\xff\xff\xff", 4));
        QCOMPARE(hive().value(key, QStringLiteral("B"))->type, RegType::Binary);
        QCOMPARE(hive().readInteger(key, QStringLiteral("I")), -42);
    }

    void rewritingReplacesTheKind() {
        const QString key = QStringLiteral("Main");
        QVERIFY(hive().writeString(key, QStringLiteral("Mixed"), QStringLiteral("12")));
        // "mixed" matches Mixed because names ignore case, so the text value is replaced by an
        // integer.
        QVERIFY(hive().writeInteger(key, QStringLiteral("mixed"), 12));
        // The value is now an integer, so the text reader finds nothing.
        QCOMPARE(hive().readString(key, QStringLiteral("Mixed")), std::nullopt);
        QCOMPARE(hive().readInteger(key, QStringLiteral("Mixed")), 12);
        // One value only, keeping the spelling of its first write.
        QCOMPARE(hive().valueNames(key), QStringList{QStringLiteral("Mixed")});
    }

    void missingThingsReadAsAbsent() {
        QVERIFY(!hive().keyExists(QStringLiteral("Nowhere")));
        QVERIFY(!hive().valueExists(QStringLiteral("Nowhere"), QStringLiteral("x")));
        QCOMPARE(hive().readString(QStringLiteral("Nowhere"), QStringLiteral("x")), std::nullopt);
        QVERIFY(hive().values(QStringLiteral("Nowhere")).isEmpty());
        QVERIFY(hive().createKey(QStringLiteral("Somewhere")));
        // The key exists but the value does not, which also reads as absent.
        QCOMPARE(hive().readInteger(QStringLiteral("Somewhere"), QStringLiteral("x")), std::nullopt);
        // Reading never creates anything.
        QVERIFY(!hive().keyExists(QStringLiteral("Nowhere")));
        // Deleting what is not there is no error.
        QVERIFY(hive().deleteValue(QStringLiteral("Somewhere"), QStringLiteral("x")));
        // These three calls only remove things, and each returns true though there is nothing to
        // remove.
        QVERIFY(hive().deleteValue(QStringLiteral("Nowhere"), QStringLiteral("x")));
        QVERIFY(hive().deleteKey(QStringLiteral("Nowhere\\Deeper")));
        QVERIFY(hive().clearValues(QStringLiteral("Nowhere")));
    }

    void keepsCreationOrder_data() {
        // Each step is + or - followed by a value name.
        QTest::addColumn<QStringList>("steps");  // "+name" writes, "-name" deletes
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("plain") << QStringList{"+c", "+a", "+b"} << QStringList{"c", "a", "b"};
        // Writing an existing name again leaves it where it was.
        QTest::newRow("rewrite keeps place") << QStringList{"+c", "+a", "+b", "+a", "+c"} << QStringList{"c", "a", "b"};
        // ZETA matches Zeta, which keeps both its place and its first spelling.
        QTest::newRow("rewrite in other case keeps place and name")
            << QStringList{"+Zeta", "+alpha", "+ZETA"} << QStringList{"Zeta", "alpha"};
        // A deleted name written again counts as new and goes to the end.
        QTest::newRow("delete and write again goes last")
            << QStringList{"+a", "+b", "+c", "-a", "+a"} << QStringList{"b", "c", "a"};
        // Deleting ITEM removes Item.
        QTest::newRow("delete in other case") << QStringList{"+Item", "+Other", "-ITEM"} << QStringList{"Other"};
        // 40 names written from n40 down to n1; the expected order is the same, which neither
        // alphabetical nor numeric order would give.
        QTest::newRow("many") <<
            [] {
                QStringList steps;
                for (int i = 40; i > 0; --i) steps << QStringLiteral("+n%1").arg(i);
                return steps;
            }()
                              << [] {
                                     QStringList names;
                                     for (int i = 40; i > 0; --i) names << QStringLiteral("n%1").arg(i);
                                     return names;
                                 }();
    }
    void keepsCreationOrder() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        const QString key = QStringLiteral("Software\\Ondrel\\TypedURLs");
        // Each write gets a different value, so a rewrite really changes the data.
        int round = 0;
        for (const QString &step : steps) {
            // mid(1) drops the leading + or -.
            const QString name = step.mid(1);
            if (step.startsWith(QLatin1Char('+')))
                QVERIFY(hive().writeString(key, name, QStringLiteral("round %1").arg(++round)));
            else QVERIFY(hive().deleteValue(key, name));
        }
        QCOMPARE(hive().valueNames(key), expected);
        // The order is a property of the stored data, not of this connection.
        RegistryHive second(hive().filePath());
        QCOMPARE(second.valueNames(key), expected);
    }

    void rewritingStoresTheNewData() {
        const QString key = QStringLiteral("Main");
        QVERIFY(hive().writeString(key, QStringLiteral("A"), QStringLiteral("one")));
        QVERIFY(hive().writeString(key, QStringLiteral("B"), QStringLiteral("two")));
        // a matches A, so A now holds three and keeps its place before B.
        QVERIFY(hive().writeString(key, QStringLiteral("a"), QStringLiteral("three")));
        const QList<RegValue> expected{RegValue::fromString(QStringLiteral("A"), QStringLiteral("three")),
                                       RegValue::fromString(QStringLiteral("B"), QStringLiteral("two"))};
        QCOMPARE(hive().values(key), expected);
    }

    void namesIgnoreCase_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("read");
        QTest::newRow("ASCII") << "StartUpMode"
                               << "STARTUPMODE";
        // Ö and ö fold alike; ß appears in both spellings.
        QTest::newRow("umlauts") << QStringLiteral("Größe") << QStringLiteral("GRÖßE");
        // Σ, σ and the final form ς must all be taken as the same letter, as must Ί and ί.
        QTest::newRow("Greek with final sigma") << QStringLiteral("ΣΊΣΥΦΟΣ") << QStringLiteral("σίσυφος");
        QTest::newRow("Cyrillic") << QStringLiteral("Настройка") << QStringLiteral("НАСТРОЙКА");
        // Without case the two spellings are identical and must simply match.
        QTest::newRow("no case") << QStringLiteral("日本語の名前") << QStringLiteral("日本語の名前");
    }
    void namesIgnoreCase() {
        QFETCH(QString, written);
        QFETCH(QString, read);
        // The same text names both a key and a value in it.
        QVERIFY(hive().writeInteger(QStringLiteral("Keys\\") + written, written, 7));
        // The key path and the value name are both read in the other spelling.
        QCOMPARE(hive().readInteger(QStringLiteral("keys\\") + read, read), 7);
        QVERIFY(hive().keyExists(QStringLiteral("KEYS\\") + read));
        // Listings return the spelling as it was written, not the one used for reading.
        QCOMPARE(hive().subKeyNames(QStringLiteral("Keys")), QStringList{written});
        QCOMPARE(hive().valueNames(QStringLiteral("Keys\\") + read), QStringList{written});
    }

    void namesThatDifferStayApart() {
        const QString key = QStringLiteral("Main");
        // Names that only look alike, or differ by an accent or by spacing, are different names.
        const QStringList names{QStringLiteral("e"),    QStringLiteral("é"), QStringLiteral("E "), QStringLiteral(" e"),
                                QStringLiteral("e\\f"), QStringLiteral("%"), QStringLiteral("_"),  QStringLiteral("")};
        // Each value is its name with ! added, so every read can be checked against its own name.
        for (const QString &name : names) QVERIFY(hive().writeString(key, name, name + QStringLiteral("!")));
        // Eight different names in the order written, so none merged with another.
        QCOMPARE(hive().valueNames(key), names);
        for (const QString &name : names) QCOMPARE(hive().readString(key, name), name + QStringLiteral("!"));
    }

    void deletesKeyWithSubKeys_data() {
        QTest::addColumn<QString>("deleted");
        QTest::newRow("same spelling") << "Software\\Ondrel";
        QTest::newRow("other case") << "SOFTWARE\\ondrel";
        QTest::newRow("stray separators") << "\\Software\\\\Ondrel\\";
    }
    void deletesKeyWithSubKeys() {
        QFETCH(QString, deleted);
        const QString base = QStringLiteral("Software\\Ondrel");
        // The key itself and three of its descendants, the deepest four levels below it.
        const QStringList doomed{base, base + QStringLiteral("\\Main"), base + QStringLiteral("\\Proxy\\Servers"),
                                 base + QStringLiteral("\\Pos\\Tool Bar\\Deep\\Deeper")};
        // Siblings whose names start with the same text, or sort right next to it, must survive.
        const QStringList survivors{QStringLiteral("Software"),
                                    QStringLiteral("Software\\Ondrel2"),
                                    QStringLiteral("Software\\Ondrel2\\Main"),
                                    QStringLiteral("Software\\Ondrel Extra"),
                                    QStringLiteral("Software\\Ondrel]"),
                                    QStringLiteral("Software\\Ondrel["),
                                    QStringLiteral("Software\\Ondrel_"),
                                    QStringLiteral("Software\\Ondrel%"),
                                    QStringLiteral("Software\\Ondre"),
                                    QStringLiteral("Software\\OndrelÄ"),
                                    QStringLiteral("SoftwareX\\Ondrel"),
                                    QStringLiteral("Other\\Software\\Ondrel")};
        // Each value holds its own key's path, so every survivor can be checked by its content.
        for (const QString &key : doomed + survivors) QVERIFY(hive().writeString(key, QStringLiteral("v"), key));

        // The deletion removes the key with all its sub-keys, as the checks below expect.
        QVERIFY(hive().deleteKey(deleted));

        for (const QString &key : doomed) {
            QVERIFY2(!hive().keyExists(key), qPrintable(key));
            QVERIFY2(!hive().valueExists(key, QStringLiteral("v")), qPrintable(key));
        }
        // Every survivor still holds its own path as its value.
        for (const QString &key : survivors) QCOMPARE(hive().readString(key, QStringLiteral("v")), key);
        // Software still exists but no longer lists Ondrel.
        QVERIFY(!hive().subKeyNames(QStringLiteral("Software")).contains(QStringLiteral("Ondrel")));

        // A key made again under the same name starts empty: no values come back from the old one.
        QVERIFY(hive().createKey(base + QStringLiteral("\\Main")));
        // No old values come back in the key made again.
        QVERIFY(hive().values(base + QStringLiteral("\\Main")).isEmpty());
        QVERIFY(hive().subKeyNames(base).contains(QStringLiteral("Main")));
        // Ondrel exists again only as the parent of Main, with no old sub-keys.
        QCOMPARE(hive().subKeyNames(base).size(), 1);
    }

    void deletingTheRootIsRefused() {
        QVERIFY(hive().writeString(QStringLiteral("Software"), QStringLiteral("v"), QStringLiteral("x")));
        // Both the null path and a lone separator point at the root, and deleting it returns
        // false.
        QVERIFY(!hive().deleteKey(QString()));
        QVERIFY(!hive().deleteKey(QStringLiteral("\\")));
        // The refusal leaves the hive as it was.
        QCOMPARE(hive().readString(QStringLiteral("Software"), QStringLiteral("v")), QStringLiteral("x"));
    }

    void clearValuesKeepsKeyAndSubKeys() {
        const QString key = QStringLiteral("Software\\Ondrel\\Proxy");
        QVERIFY(hive().writeString(key, QStringLiteral("ProxyAddress"), QStringLiteral("host:8080")));
        QVERIFY(hive().writeInteger(key, QStringLiteral("ProxyType"), 2));
        QVERIFY(hive().writeString(key + QStringLiteral("\\Servers"), QStringLiteral("a:1"), QString()));
        // A sibling whose name starts with Proxy, which clearValues must not touch.
        QVERIFY(hive().writeString(QStringLiteral("Software\\Ondrel\\ProxyOther"), QStringLiteral("x"), QStringLiteral("y")));

        // The key is named in lower case, yet its values are cleared.
        QVERIFY(hive().clearValues(QStringLiteral("software\\ondrel\\proxy")));

        QVERIFY(hive().keyExists(key));
        QVERIFY(hive().valueNames(key).isEmpty());
        // The sub-key keeps its value, as only the key's own values are cleared.
        QCOMPARE(hive().valueNames(key + QStringLiteral("\\Servers")), QStringList{QStringLiteral("a:1")});
        QCOMPARE(hive().readString(QStringLiteral("Software\\Ondrel\\ProxyOther"), QStringLiteral("x")), QStringLiteral("y"));
        // New values after clearing start a fresh order.
        QVERIFY(hive().writeInteger(key, QStringLiteral("ProxyType"), 1));
        QVERIFY(hive().writeString(key, QStringLiteral("ProxyAddress"), QString()));
        // ProxyType now comes before ProxyAddress, the reverse of their first order, so old places
        // are not reused.
        QCOMPARE(hive().valueNames(key), (QStringList{QStringLiteral("ProxyType"), QStringLiteral("ProxyAddress")}));
    }

    void valuesSurviveReopening() {
        const QString path = hive().filePath();
        const QString key = QStringLiteral("Software\\Ondrel\\Main");
        // Zulu, alpha, Mike, default: not alphabetical, so reading them back in this order shows
        // that creation order is stored.
        const QList<RegValue> written{RegValue::fromString(QStringLiteral("Zulu"), QStringLiteral("Grüße\r\n")),
                                      RegValue::fromInteger(QStringLiteral("alpha"), -5),
                                      RegValue::fromBinary(QStringLiteral("Mike"), allBytes()),
                                      RegValue::fromString(QString(), QStringLiteral("default"))};
        for (const RegValue &v : written) QVERIFY(hive().writeValue(key, v));
        QVERIFY(hive().createKey(key + QStringLiteral("\\Empty Sub")));
        // The first connection is gone before the file is opened again.
        m_hive.reset();

        RegistryHive reopened(path);
        QVERIFY(reopened.isPersistent());
        QVERIFY(reopened.movedAsidePath().isEmpty());
        // Name, kind and data of all four values come back in their order.
        QCOMPARE(reopened.values(key), written);
        QCOMPARE(reopened.subKeyNames(key), QStringList{QStringLiteral("Empty Sub")});
        QVERIFY(reopened.writeInteger(key, QStringLiteral("New"), 1));
        // A value written after reopening goes last.
        QCOMPARE(reopened.valueNames(key).last(), QStringLiteral("New"));
    }

    void writesAreSeenAtOnceByAnotherConnection() {
        // A second connection on the same file, open while the first one writes.
        RegistryHive other(hive().filePath());
        QVERIFY(hive().writeString(QStringLiteral("Main"), QStringLiteral("Shared"), QStringLiteral("first")));
        QCOMPARE(other.readString(QStringLiteral("Main"), QStringLiteral("Shared")), QStringLiteral("first"));
        // A case-different write from the other connection replaces the same value.
        QVERIFY(other.writeString(QStringLiteral("Main"), QStringLiteral("shared"), QStringLiteral("second")));
        QCOMPARE(hive().readString(QStringLiteral("Main"), QStringLiteral("Shared")), QStringLiteral("second"));
        // A key deleted through one connection is gone for the other one too.
        QVERIFY(other.deleteKey(QStringLiteral("Main")));
        QVERIFY(!hive().keyExists(QStringLiteral("Main")));
    }

    void transactionCommits() {
        {
            // Writes made through hive() inside this block belong to the transaction.
            RegistryHive::Transaction t(hive());
            QVERIFY(hive().writeString(QStringLiteral("Tx\\A"), QStringLiteral("one"), QStringLiteral("1")));
            QVERIFY(hive().writeInteger(QStringLiteral("Tx\\B"), QStringLiteral("two"), 2));
            QVERIFY(t.commit());
            // A second commit returns false.
            QVERIFY(!t.commit());  // once only
        }
        // A new connection sees the committed values after the block ends.
        RegistryHive other(hive().filePath());
        QCOMPARE(other.readString(QStringLiteral("Tx\\A"), QStringLiteral("one")), QStringLiteral("1"));
        QCOMPARE(other.readInteger(QStringLiteral("Tx\\B"), QStringLiteral("two")), 2);
    }

    void rolledBackTransactionLeavesNothing_data() {
        // Whether the inner transaction commits.
        QTest::addColumn<bool>("nestedCommit");
        // Whether the outer step tries to commit after an inner one that did not commit.
        QTest::addColumn<bool>("innerRollsBack");
        QTest::newRow("outer not committed") << false << false;
        QTest::newRow("inner committed, outer not") << true << false;
        // The inner transaction ends without a commit, and the outer commit is then expected to
        // return false.
        QTest::newRow("inner rolled back, outer committed") << false << true;
    }
    void rolledBackTransactionLeavesNothing() {
        QFETCH(bool, nestedCommit);
        QFETCH(bool, innerRollsBack);
        const QString key = QStringLiteral("Software\\Ondrel\\Main");
        // State before the transaction, which every case must leave as it is.
        QVERIFY(hive().writeString(key, QStringLiteral("Before"), QStringLiteral("kept")));
        QVERIFY(hive().writeString(QStringLiteral("Doomed"), QStringLiteral("v"), QStringLiteral("kept too")));
        const QString path = hive().filePath();
        // A second connection, used to watch what others can see during and after the transaction.
        RegistryHive observer(path);
        {
            RegistryHive::Transaction outer(hive());
            // Within the outer step: a new value, a changed value, a new three-level key and a
            // deleted key.
            QVERIFY(hive().writeString(key, QStringLiteral("During"), QStringLiteral("gone")));
            QVERIFY(hive().writeString(key, QStringLiteral("Before"), QStringLiteral("changed")));
            QVERIFY(hive().writeInteger(QStringLiteral("Brand\\New\\Key"), QStringLiteral("n"), 1));
            QVERIFY(hive().deleteKey(QStringLiteral("Doomed")));
            {
                // A transaction nested inside the outer one on the same hive.
                RegistryHive::Transaction inner(hive());
                QVERIFY(hive().writeBinary(key, QStringLiteral("Inner"), QByteArray("x")));
                if (nestedCommit) QVERIFY(inner.commit());
            }
            // Nothing is visible to another connection before the end of the outer step.
            QCOMPARE(observer.readString(key, QStringLiteral("Before")), QStringLiteral("kept"));
            QVERIFY(!observer.keyExists(QStringLiteral("Brand")));
            // With innerRollsBack the outer commit must fail because the inner step ended without
            // a commit.
            if (innerRollsBack) QVERIFY(!outer.commit());
        }
        // Both connections see only the state from before the transaction.
        for (RegistryHive *h : {&hive(), &observer}) {
            QCOMPARE(h->valueNames(key), QStringList{QStringLiteral("Before")});
            QCOMPARE(h->readString(key, QStringLiteral("Before")), QStringLiteral("kept"));
            QVERIFY(!h->keyExists(QStringLiteral("Brand")));
            QCOMPARE(h->readString(QStringLiteral("Doomed"), QStringLiteral("v")), QStringLiteral("kept too"));
        }
        // The hive works normally afterwards.
        QVERIFY(hive().writeString(key, QStringLiteral("After"), QStringLiteral("x")));
        // The observer sees After after Before, so later writes go through normally.
        QCOMPARE(observer.valueNames(key), (QStringList{QStringLiteral("Before"), QStringLiteral("After")}));
    }

    void nonAsciiNamesEverywhere() {
        const QString key = QStringLiteral("Software\\Ondrel\\Ünïcødé ключ 鍵 🔑");
        // A combining accent and a leading no-break space are part of the names.
        const QStringList names{QStringLiteral("名前"), QStringLiteral("😀 smile"), QStringLiteral("e\u0301 combining"),
                                QStringLiteral("Ωmega"), QStringLiteral("\u00A0nbsp")};
        // Each value is its index, so Ωmega holds 3.
        for (int i = 0; i < names.size(); ++i) QVERIFY(hive().writeInteger(key, names.at(i), i));
        m_hive.reset();
        // m_counter is not raised, so this opens the same file again.
        RegistryHive reopened(hivePath(QStringLiteral("hive%1").arg(m_counter)));
        // section(…, 2) takes the part of the path after Software\Ondrel, the name of the new key.
        QCOMPARE(reopened.subKeyNames(QStringLiteral("Software\\Ondrel")), QStringList{key.section(QLatin1Char('\\'), 2)});
        QCOMPARE(reopened.valueNames(key), names);
        for (int i = 0; i < names.size(); ++i) QCOMPARE(reopened.readInteger(key, names.at(i)), i);
        // ωMEGA matches Ωmega when case is ignored, so it reads 3.
        QCOMPARE(reopened.readInteger(key, QStringLiteral("ωMEGA")), 3);
    }

    // Key names, value names and string values read back character for character, also when
    // they begin with a byte-order mark (which a plain UTF-8 decoder drops).
    void unusualTextsReadBackExactly_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("byte-order mark alone") << QStringLiteral("\uFEFF");
        QTest::newRow("byte-order mark first") << QStringLiteral("\uFEFFname");
        QTest::newRow("two byte-order marks") << QStringLiteral("\uFEFF\uFEFFname");
        QTest::newRow("byte-order mark last") << QStringLiteral("name\uFEFF");
        QTest::newRow("swapped byte-order mark") << QStringLiteral("\uFFFEname");
        QTest::newRow("noncharacter U+FFFF") << QStringLiteral("\uFFFFname");
        // The mark's three UTF-8 bytes appear here as three Latin-1 characters, so a text that
        // only looks like the mark's bytes.
        QTest::newRow("mark bytes as Latin-1") << QStringLiteral("\u00EF\u00BB\u00BFname");
        QTest::newRow("control characters") << QStringLiteral("\x01\x02\t\x1B[0m\x1F\x7F\u0085");
        QTest::newRow("line breaks") << QStringLiteral("\r\nfirst\rsecond\n");
        QTest::newRow("non-BMP") << QStringLiteral("\U0001F600\U0001D11E\U00010000\U0010FFFD");
        QTest::newRow("mark then non-BMP") << QStringLiteral("\uFEFF\U0001F511");
    }
    void unusualTextsReadBackExactly() {
        QFETCH(QString, text);
        const QString parent = QStringLiteral("Software\\Ondrel");
        const QString key = parent + QLatin1Char('\\') + text;
        // The text is the key's last part, a value name and that value's data all at once.
        QVERIFY(hive().writeString(key, text, text));
        QVERIFY(hive().writeString(key, QStringLiteral("Plain"), text));
        m_hive.reset();
        // Reopening reads everything from the file instead of from the first connection.
        RegistryHive reopened(hivePath(QStringLiteral("hive%1").arg(m_counter)));

        QCOMPARE(reopened.subKeyNames(parent), QStringList{text});
        QCOMPARE(reopened.valueNames(key), (QStringList{text, QStringLiteral("Plain")}));
        // A listed name reads its value, and the value is the text written.
        const QString listedKey = parent + QLatin1Char('\\') + reopened.subKeyNames(parent).value(0);
        const QString listedName = reopened.valueNames(listedKey).value(0);
        // The value read through the listed names must equal the written text exactly.
        QCOMPARE(reopened.readString(listedKey, listedName), std::optional<QString>(text));
        QCOMPARE(reopened.readString(key, QStringLiteral("Plain")), std::optional<QString>(text));
        // The first value equals a String value named and filled with the text.
        QCOMPARE(reopened.values(key).value(0), RegValue::fromString(text, text));
        QVERIFY(reopened.keyExists(key));
    }

    void emptyPathLivesInMemory() {
        // Braces avoid the parse in which RegistryHive memory(QString()) would declare a function
        // instead of an object.
        RegistryHive memory{QString()};
        QVERIFY(!memory.isPersistent());
        QVERIFY(memory.writeString(QStringLiteral("Main"), QStringLiteral("x"), QStringLiteral("y")));
        // Names ignore case here too, although nothing is on disk.
        QCOMPARE(memory.readString(QStringLiteral("main"), QStringLiteral("X")), QStringLiteral("y"));
    }

    // In-process checks of the fallback; the same with real processes is in tst_hive_processes.
    void damagedFileIsMovedAsideIntact_data() {
        QTest::addColumn<QByteArray>("content");
        QByteArray garbage;
        // 20000 fixed bytes, each below 251.
        for (int i = 0; i < 20000; ++i) garbage.append(char((i * 7919 + 13) % 251));
        QTest::newRow("garbage") << garbage;
        QTest::newRow("text") << QByteArray("this is not a settings store\n");
        // The 16-byte SQLite header string followed by garbage, so the file looks like a database
        // at first.
        QTest::newRow("database header then garbage") << QByteArray("SQLite format 3\0", 16) + garbage;
    }
    void damagedFileIsMovedAsideIntact() {
        QFETCH(QByteArray, content);
        const QString path = hivePath(QStringLiteral("damaged%1").arg(++m_counter));
        QDir().mkpath(QFileInfo(path).absolutePath());
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        RegistryHive hive(path);
        QVERIFY(hive.isPersistent());
        // The damaged file is moved away under a name of its own.
        QVERIFY(!hive.movedAsidePath().isEmpty());
        // That name is the hive path with .damaged- and a suffix.
        QVERIFY(hive.movedAsidePath().startsWith(path + QStringLiteral(".damaged-")));
        QFile aside(hive.movedAsidePath());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        // The moved file holds exactly the bytes that were written.
        QCOMPARE(aside.readAll(), content);
        // A new, working hive in its place, which later opens without complaint.
        QCOMPARE(hive.readInteger(QStringLiteral("Main"), QStringLiteral("StartUpMode")), std::nullopt);
        QVERIFY(hive.writeInteger(QStringLiteral("Main"), QStringLiteral("StartUpMode"), 4));
        // Opening again finds a sound hive and moves nothing aside.
        RegistryHive again(path);
        QVERIFY(again.movedAsidePath().isEmpty());
        QCOMPARE(again.readInteger(QStringLiteral("Main"), QStringLiteral("StartUpMode")), 4);
    }

    void corruptedPagesAreDetected() {
        const QString path = hivePath(QStringLiteral("corrupt%1").arg(++m_counter));
        {
            RegistryHive good(path);
            // 300 values of 200 characters spread over ten keys, thirty each, so the file spans
            // many pages.
            for (int i = 0; i < 300; ++i)
                QVERIFY(good.writeString(QStringLiteral("Key%1").arg(i % 10), QStringLiteral("v%1").arg(i),
                                         QString(200, QLatin1Char('x'))));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray original = file.readAll();
        // More than eight pages of 4096 bytes, so the overwritten region is large.
        QVERIFY(original.size() > 8 * 4096);
        // Scribble over the second page onwards; the header stays valid.
        QByteArray damaged = original;
        // Every third byte from offset 4096 to 4096 before the end becomes 0xA5; the first and the
        // last 4096 bytes stay.
        for (qsizetype i = 4096; i < damaged.size() - 4096; i += 3) damaged[i] = char(0xA5);
        file.seek(0);
        // The damaged bytes are written over the original from the start.
        file.write(damaged);
        file.close();

        RegistryHive hive(path);
        QVERIFY(hive.isPersistent());
        QVERIFY(!hive.movedAsidePath().isEmpty());
        QFile aside(hive.movedAsidePath());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        // The file moved aside holds exactly the damaged bytes.
        QCOMPARE(aside.readAll(), damaged);
        // The new hive is empty; none of the old keys remain.
        QVERIFY(!hive.keyExists(QStringLiteral("Key1")));
    }

    void foreignDatabaseIsMovedAside() {
        // A sound SQLite file that is not a hive: its tables do not fit.
        const QString path = hivePath(QStringLiteral("foreign%1").arg(++m_counter));
        QDir().mkpath(QFileInfo(path).absolutePath());
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        // A table called keys, as in a hive, but with a column of its own.
        QCOMPARE(sqlite3_exec(db, "CREATE TABLE keys(x INTEGER); INSERT INTO keys VALUES(42);", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file's bytes as SQLite left them, compared later with the file moved aside.
        const QByteArray original = file.readAll();
        file.close();

        RegistryHive hive(path);
        QVERIFY(hive.isPersistent());
        QVERIFY(!hive.movedAsidePath().isEmpty());
        QFile aside(hive.movedAsidePath());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), original);
        // The new hive in its place takes writes.
        QVERIFY(hive.writeString(QStringLiteral("Main"), QStringLiteral("x"), QStringLiteral("y")));
    }

    void companionFilesMoveWithTheDamagedFile() {
        const QString path = hivePath(QStringLiteral("companions%1").arg(++m_counter));
        QDir().mkpath(QFileInfo(path).absolutePath());
        // 1500 bytes that are no database.
        const QByteArray main = QByteArray("not a database ").repeated(100);
        // A file with the -wal suffix that SQLite uses for its write-ahead log.
        const QByteArray wal = QByteArray("stale log ").repeated(100);
        for (const auto &[name, content] : {std::pair{path, main}, std::pair{path + QStringLiteral("-wal"), wal}}) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        RegistryHive hive(path);
        QVERIFY(!hive.movedAsidePath().isEmpty());
        QFile aside(hive.movedAsidePath());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), main);
        // The -wal file is moved too, with the same new name plus -wal.
        QFile asideWal(hive.movedAsidePath() + QStringLiteral("-wal"));
        QVERIFY(asideWal.open(QIODevice::ReadOnly));
        QCOMPARE(asideWal.readAll(), wal);
        QVERIFY(hive.writeString(QStringLiteral("Main"), QStringLiteral("x"), QStringLiteral("y")));
        // A temporary hive on the same path reads the value, so it was written to the new file.
        QCOMPARE(RegistryHive(path).readString(QStringLiteral("Main"), QStringLiteral("x")), QStringLiteral("y"));
    }

    void emptyFileIsAFreshHiveNotDamage() {
        const QString path = hivePath(QStringLiteral("empty%1").arg(++m_counter));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file exists with zero bytes.
        file.close();
        RegistryHive hive(path);
        QVERIFY(hive.isPersistent());
        // An empty file becomes a new hive, and nothing is moved aside.
        QVERIFY(hive.movedAsidePath().isEmpty());
        QVERIFY(hive.writeString(QStringLiteral("Main"), QStringLiteral("x"), QStringLiteral("y")));
    }

    void missingFolderIsCreated() {
        // Three folders that do not exist above the hive file.
        const QString path = QDir::homePath() + QStringLiteral("/a/b/c/registry.sqlite");
        RegistryHive hive(path);
        QVERIFY(hive.isPersistent());
        QVERIFY(hive.writeString(QStringLiteral("Main"), QStringLiteral("x"), QStringLiteral("y")));
        // The file exists once a value has been written.
        QVERIFY(QFileInfo::exists(path));
    }

    void unusableLocationFallsBackToMemory() {
        // A plain file where the folder should be: no hive file can be made there.
        const QString blocker = QDir::homePath() + QStringLiteral("/blocker");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("I am a file");
        file.close();
        // The path runs through a plain file, so no folder can be made there.
        RegistryHive hive(blocker + QStringLiteral("/registry.sqlite"));
        // The hive falls back to memory and is not kept on disk.
        QVERIFY(!hive.isPersistent());
        QVERIFY(hive.writeInteger(QStringLiteral("Main"), QStringLiteral("x"), 3));
        // The hive in memory still stores and reads values.
        QCOMPARE(hive.readInteger(QStringLiteral("Main"), QStringLiteral("x")), 3);
        QFile again(blocker);
        QVERIFY(again.open(QIODevice::ReadOnly));
        // The blocking file keeps its content.
        QCOMPARE(again.readAll(), QByteArray("I am a file"));
    }
};

ONDREL_TEST_MAIN(RegistryHiveTest)
#include "tst_registryhive.moc"
