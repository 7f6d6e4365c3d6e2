// Command-line splitting, the " -new " marker and the command-line items.

#include "app/CommandLine.h"
#include "app/CommandLineItems.h"
#include "favorites/GroupFile.h"
#include "platform/RegularFile.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace ondrel;

// Drives CommandLine's splitting, rawCommandLine, the new-instance marker and
// CollectCommandLineItems with fixed strings and files in temporary folders.
class CommandLineTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // In every row the first word, the program name, is dropped, so each expected list holds only
    // the words after it.
    void splitCommandLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("program only") << "ondrel" << QStringList();
        QTest::newRow("plain arguments") << "ondrel a b  c" << QStringList{"a", "b", "c"};
        // The quoted program path is skipped as one word even though it holds a blank.
        QTest::newRow("quoted path with blanks")
            << "\"/usr/bin/ondrel\" \"/tmp/My Links/site.url\" x" << QStringList{"/tmp/My Links/site.url", "x"};
        // Quotes may open and close inside a word: "ab", then "c d", then "e" join into the single
        // argument "abc de".
        QTest::newRow("quoted run inside an argument") << "ondrel ab\"c d\"e" << QStringList{"abc de"};
        QTest::newRow("\"\" pairs stand for nothing") << "ondrel \"\" a \"\"\"\" b" << QStringList{"a", "b"};
        QTest::newRow("missing closing quote runs to the end") << "ondrel \"a b c" << QStringList{"a b c"};
        // Tab, \x01 and newline all end an argument just as a blank does, giving four arguments.
        QTest::newRow("control characters separate") << QString(
                                                            "ondrel a\tb\x01"
                                                            "c\nd")
                                                     << QStringList{"a", "b", "c", "d"};
        QTest::newRow("tabs and blanks before the first") << "  \t ondrel x" << QStringList{"x"};
        // The NUL ends the text, so " b" after it is never read.
        QTest::newRow("nul ends the list") << QString::fromLatin1("ondrel a ") + QChar(0) + QStringLiteral(" b")
                                           << QStringList{"a"};
    }
    // The list starts with "kept", which shows that SplitCommandLine appends and does not clear.
    // Its return value is the whole list's size: "ondrel a b  c" gives 3 + 1 = 4.
    void splitCommandLine() {
        QFETCH(QString, text);
        QFETCH(QStringList, arguments);
        QStringList list{"kept"};
        QCOMPARE(CommandLine::SplitCommandLine(text, list), arguments.size() + 1);
        QCOMPARE(list, QStringList{"kept"} + arguments);
    }

    // The 5000-character argument keeps its first 4096 characters. Its remaining 904 do not become
    // a new argument, so "next" is still the second entry.
    void argumentsAreCutAt4096Characters() {
        const QString longArgument(5000, QLatin1Char('x'));
        QStringList list;
        CommandLine::SplitCommandLine(QStringLiteral("ondrel ") + longArgument + QStringLiteral(" next"), list);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).size(), 4096);
        QCOMPARE(list.at(1), QStringLiteral("next"));
    }

    // rawCommandLine joins the arguments into one text that SplitCommandLine splits back. The
    // program name is dropped, and the blank and the tab stay inside their arguments.
    void rawCommandLineSplitsBack() {
        // An empty argument is written as "" and so disappears, like every "" pair.
        const QStringList arguments{"/usr/bin/ondrel", "http://a/?q=1 2", "", "plain", "tab\there"};
        QStringList list;
        CommandLine::SplitCommandLine(CommandLine::rawCommandLine(arguments), list);
        QCOMPARE(list, (QStringList{"http://a/?q=1 2", "plain", "tab\there"}));
    }

    // Through rawCommandLine, a -new that is the last argument is recognised, unlike the bare text
    // of the "marker at the end" row below. A capital -NEW and a -new glued to an address do not
    // count.
    void finalNewArgumentForcesNewWindow() {
        QVERIFY(CommandLine::NewInstanceRequested(CommandLine::rawCommandLine({"ondrel", "http://a/", "-new"})));
        QVERIFY(!CommandLine::NewInstanceRequested(CommandLine::rawCommandLine({"ondrel", "-NEW"})));  // handed over
        QVERIFY(!CommandLine::NewInstanceRequested(CommandLine::rawCommandLine({"ondrel", "http://a/-new"})));
    }

    // Columns: the raw text, whether NewInstanceRequested answers true, and what
    // CommandLineWithoutNew leaves.
    void newInstance_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("requested");
        QTest::addColumn<QString>("withoutNew");
        // With nothing after the program name, a new instance is requested although there is no
        // marker.
        QTest::newRow("no arguments") << "ondrel" << true << "ondrel";
        QTest::newRow("an address") << "ondrel http://a/" << false << "ondrel http://a/";
        QTest::newRow("marker") << "ondrel -new http://a/" << true << "ondrel http://a/";
        QTest::newRow("marker in capitals is handed over") << "ondrel -NEW http://a/" << false << "ondrel http://a/";
        // Every marker in any case is removed. A single exact lower-case "-new" is enough for a
        // request.
        QTest::newRow("mixed case beside the exact marker") << "ondrel -New -new x" << true << "ondrel x";
        QTest::newRow("two markers") << "ondrel -new -New x" << true << "ondrel x";
        QTest::newRow("without blanks is an argument") << "ondrel x-new http://a/" << false << "ondrel x-new http://a/";
        // No blank follows this -new, so it is neither a marker nor removed.
        QTest::newRow("marker at the end") << "ondrel http://a/ -new" << false << "ondrel http://a/ -new";
        // Here the marker is removed from the text, yet no new instance is requested.
        QTest::newRow("at the very start") << " -new x" << false << " x";
    }
    void newInstance() {
        QFETCH(QString, raw);
        QFETCH(bool, requested);
        QFETCH(QString, withoutNew);
        QCOMPARE(CommandLine::NewInstanceRequested(raw), requested);
        QCOMPARE(CommandLine::CommandLineWithoutNew(raw), withoutNew);
    }

    // Each argument is read by its kind: shortcut, link, group, XML group or plain address. The
    // extensions match in any case (.URL, .KRGrp).
    void collectsShortcutsLinksAndGroups() {
        QTemporaryDir dir;
        // A failing QVERIFY here returns only from the lambda, not from the test.
        const auto write = [&](const QString &name, const QByteArray &content) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        };
        write("My Site.URL", "[InternetShortcut]\r\nURL=http://example.test/from-shortcut\r\n");
        write("link.desktop", "[Desktop Entry]\nType=Link\nName=L\nURL=http://example.test/from-link\n");
        // Only "One" gives an item: the empty value and about:blank are skipped, and the leading
        // "*" is kept.
        write("plain.KRGrp", "[Group]\nOne=*http://example.test/locked\nEmpty=\nBlank=about:blank\n");
        // This XML content gives one item per urlItem, each with an empty url and its address
        // inside pageState.
        write("pages.krgrp",
              "<?xml version=\"1.0\"?><XMLURL><urlItem><url URL=\"http://example.test/x\" title=\"X\"/>"
              "</urlItem><urlItem><url URL=\"http://example.test/y\" title=\"Y\"/></urlItem></XMLURL>");
        QList<TRichURLList> items;
        const QStringList arguments{dir.filePath("My Site.URL"),
                                    dir.filePath("link.desktop"),
                                    dir.filePath("plain.KRGrp"),
                                    dir.filePath("pages.krgrp"),
                                    QStringLiteral("http://example.test/direct"),
                                    dir.filePath("missing.url")};
        // 6 = 1 + 1 + 1 + 2 + 1 items from the first five arguments, so missing.url adds nothing.
        QCOMPARE(CollectCommandLineItems(arguments, items), 6);
        QCOMPARE(items.at(0).url, QStringLiteral("http://example.test/from-shortcut"));
        QCOMPARE(items.at(1).url, QStringLiteral("http://example.test/from-link"));
        QCOMPARE(items.at(2).url, QStringLiteral("*http://example.test/locked"));
        QVERIFY(items.at(3).url.isEmpty());
        QVERIFY(items.at(3).pageState.contains(QLatin1String("http://example.test/x")));
        QVERIFY(items.at(4).pageState.contains(QLatin1String("http://example.test/y")));
        QCOMPARE(items.at(5).url, QStringLiteral("http://example.test/direct"));
    }
    // Names that are no readable file of their format add nothing, at once, and the rest still opens.
    void unreadableFilesAddNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("extension");
        // Three kinds times three extensions give nine rows.
        for (const char *kind : {"fifo", "link to /dev/zero", "over the size limit"})
            for (const char *extension : {".url", ".desktop", ".KRGrp"})
                QTest::addRow("%s %s", kind, extension) << QString::fromLatin1(kind) << QString::fromLatin1(extension);
    }
    // An address follows each unreadable item. Exactly one resulting item shows that the file
    // added nothing and did not stop the next argument.
    void unreadableFilesAddNothing() {
        QFETCH(QString, kind);
        QFETCH(QString, extension);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("item") + extension);
        const QByteArray name = QFile::encodeName(path);
        if (kind == QLatin1String("fifo")) {
            // A FIFO with no writer: the test can only finish if collecting never waits for data
            // from it.
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (kind.startsWith(QLatin1String("link"))) {
            // The link points to a device that yields zeros without end.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else {
            // A valid item at the start, then the file grows (sparsely) past its format's limit.
            const QByteArray content = extension == QLatin1String(".url") ? "[InternetShortcut]\nURL=http://example.test/big\n"
                                       : extension == QLatin1String(".desktop")
                                           ? "[Desktop Entry]\nType=Link\nURL=http://example.test/big\n"
                                           : "[Group]\nA=http://example.test/big\n";
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
            // Groups have their own size limit, while .url and .desktop files share the shortcut
            // limit.
            const qint64 limit = extension == QLatin1String(".KRGrp") ? FileLimit::Group : FileLimit::Shortcut;
            // Resizing to one byte past the limit pads the file with zeros after the valid item.
            // Only its size can make it unreadable.
            QVERIFY(file.resize(limit + 1));
        }
        QList<TRichURLList> items;
        QCOMPARE(CollectCommandLineItems({path, QStringLiteral("http://example.test/after")}, items), 1);
        QCOMPARE(items.at(0).url, QStringLiteral("http://example.test/after"));
    }
};

ONDREL_TEST_MAIN(CommandLineTest)
#include "tst_commandline.moc"
