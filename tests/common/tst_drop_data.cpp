// Drag data in the formats other programs exchange and the readers of every drop target: link
// file names, an address with its title written and read back through each format a browser or
// file manager offers, files with the desktops' copy-or-move hints, text and HTML.

#include "common/DropData.h"

#include <QMimeData>
#include <QTest>
#include <QUrl>

using namespace ondrel;

namespace {

// Lays out the string's UTF-16 code units as raw bytes in the host's byte order, two bytes per
// character, which is the form the text/x-moz-url format holds.
QByteArray utf16(const QString &text) { return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2); }

}  // namespace

class DropDataTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void linkFileName_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("host and path") << "http://www.example.com/a/b.html"
                                       << "www.example.com.url";
        // The prefix is matched regardless of case, while the host keeps its own case.
        QTest::newRow("prefix case") << "HTTP://Example.com/"
                                     << "Example.com.url";
        // The colon becomes a blank next to the blank already there, so two blanks stand between
        // the words.
        QTest::newRow("colon in a title") << "News: today"
                                          << "News  today.url";
        QTest::newRow("every blanked character") << "a\\b:c?d*e<f>g,h|i'j\"k"
                                                 << "a b c d e f g h i j k.url";
        // An empty text names the file "untitled.url", as does an address that is nothing but its
        // prefix (the last row).
        QTest::newRow("empty") << ""
                               << "untitled.url";
        QTest::newRow("file address") << "file:///home/me/page.html"
                                      << ".url";
        // A mail address loses its "mailto:" prefix, and an ftp address is reduced to its host as
        // http addresses are.
        QTest::newRow("mail") << "mailto:someone@example.com"
                              << "someone@example.com.url";
        QTest::newRow("ftp") << "ftp://files.example/pub"
                             << "files.example.url";
        QTest::newRow("https keeps its scheme") << "https://example.com/x"
                                                << "https .url";
        // The 200-character host is cut to its first 128 characters before ".url" is added.
        QTest::newRow("long address") << "http://" + QString(200, 'h') << QString(128, 'h') + ".url";
        QTest::newRow("prefix alone") << "http://"
                                      << "untitled.url";
    }
    void linkFileName() {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(DropLinkFileName(text), name);
    }

    void addressRoundTrip() {
        QMimeData data;
        SetUrlDragData(data, "http://example.com/page", "Example: the page");
        // What other programs read.
        QCOMPARE(data.urls(), QList<QUrl>{QUrl("http://example.com/page")});
        // trimmed drops the line end that the uri-list form puts after each address.
        QCOMPARE(data.data("text/uri-list").trimmed(), QByteArray("http://example.com/page"));
        // Both link formats carry the address and the title on two lines, text/x-moz-url as UTF-16
        // and _NETSCAPE_URL as 8-bit bytes.
        QCOMPARE(data.data("text/x-moz-url"), utf16("http://example.com/page\nExample: the page"));
        QCOMPARE(data.data("_NETSCAPE_URL"), QByteArray("http://example.com/page\nExample: the page"));
        QCOMPARE(data.text(), QStringLiteral("http://example.com/page"));
        // And what a drop target of the program reads back.
        QString url, title;
        QVERIFY(HasDropURL(data));
        QVERIFY(!HasDropFiles(data));
        // ReadDropURL fills both out-parameters and returns whether an address was found.
        QVERIFY(ReadDropURL(data, url, title));
        QCOMPARE(url, QStringLiteral("http://example.com/page"));
        QCOMPARE(title, QStringLiteral("Example  the page"));  // as a link file name shows it
    }

    void readUrlFromEachFormat_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("title");
        // With the program's own URL format and no descriptor, the title falls back to the address
        // itself, as it does in the rows whose format carries no title line.
        QTest::newRow("own with descriptor") << DropFormat::Url << QByteArray("http://a.example/") << "http://a.example/"
                                             << "http://a.example/";
        QTest::newRow("moz") << "text/x-moz-url" << utf16("http://b.example/\nB title") << "http://b.example/"
                             << "B title";
        QTest::newRow("moz without title") << "text/x-moz-url" << utf16("http://b.example/") << "http://b.example/"
                                           << "http://b.example/";
        // The _NETSCAPE_URL bytes are read as UTF-8: the two-byte sequence comes back as the
        // single character in the expected title.
        QTest::newRow("netscape") << "_NETSCAPE_URL" << QByteArray("http://c.example/\nC t\xC3\xADtulo") << "http://c.example/"
                                  << QStringLiteral("C t\u00EDtulo");
        // In a URI list, lines that start with '#' are comments and are skipped, and the CR LF
        // after the address is dropped.
        QTest::newRow("uri list") << "text/uri-list" << QByteArray("# comment\r\nhttp://d.example/\r\n") << "http://d.example/"
                                  << "http://d.example/";
        // Blanks around a plain-text address are trimmed.
        QTest::newRow("text") << "text/plain" << QByteArray(" http://e.example/ ") << "http://e.example/"
                              << "http://e.example/";
        // The explicit length of 22 keeps the zero byte and "junk" in the data (17 address
        // characters, the zero, four more), and reading stops at the zero byte.
        QTest::newRow("zero-terminated text") << "text/plain" << QByteArray("http://f.example/\0junk", 22) << "http://f.example/"
                                              << "http://f.example/";
    }
    void readUrlFromEachFormat() {
        QFETCH(QString, format);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, url);
        QFETCH(QString, title);
        QMimeData data;
        data.setData(format, bytes);
        QString readUrl, readTitle;
        QVERIFY(ReadDropURL(data, readUrl, readTitle));
        QCOMPARE(readUrl, url);
        QCOMPARE(readTitle, title);
    }

    void ownFormatsWinAndGiveTheTitle() {
        // Another Ondrel window's drag: its descriptor's name without ".url" is the title.
        QMimeData data;
        data.setData(DropFormat::Url, "http://own.example/");
        // The descriptor holds a file name ending in ".url". text/x-moz-url carries a different
        // address, and that address loses to the own format.
        data.setData(DropFormat::FileGroupDescriptor, "Own page.url");
        data.setData("text/x-moz-url", utf16("http://other.example/\nOther"));
        QString url, title;
        QVERIFY(ReadDropURL(data, url, title));
        QCOMPARE(url, QStringLiteral("http://own.example/"));
        QCOMPARE(title, QStringLiteral("Own page"));
    }

    void localFilesAreNoAddress() {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile("/tmp/a.url"), QUrl::fromLocalFile("/tmp/b c.html")});
        QString url, title;
        // Local file URLs count as files and not as an address, so both address checks fail.
        QVERIFY(!HasDropURL(data));
        QVERIFY(!ReadDropURL(data, url, title));
        QStringList files;
        QVERIFY(HasDropFiles(data));
        QVERIFY(ReadDropFiles(data, files));
        QCOMPARE(files, (QStringList{"/tmp/a.url", "/tmp/b c.html"}));
        QMimeData none;
        // files still holds the two paths from above; a failed read empties it, as the next check
        // shows.
        QVERIFY(!ReadDropFiles(none, files));
        QVERIFY(files.isEmpty());
        QVERIFY(!ReadDropURL(none, url, title));
    }

    void filesWithHints_data() {
        QTest::addColumn<bool>("move");
        QTest::addColumn<QByteArray>("gnome");
        QTest::addColumn<QByteArray>("kde");
        // The copied-files form names the operation ("copy" or "cut") on its first line and then
        // gives one percent-encoded file URL per line, so the blank in "a b.url" becomes %20; the
        // cut-selection form is only "0" or "1".
        QTest::newRow("copy") << false << QByteArray("copy\nfile:///tmp/a%20b.url\nfile:///tmp/c.txt") << QByteArray("0");
        QTest::newRow("move") << true << QByteArray("cut\nfile:///tmp/a%20b.url\nfile:///tmp/c.txt") << QByteArray("1");
    }
    void filesWithHints() {
        QFETCH(bool, move);
        QFETCH(QByteArray, gnome);
        QFETCH(QByteArray, kde);
        QMimeData data;
        SetFileDragData(data, {"/tmp/a b.url", "/tmp/c.txt"}, move);
        QCOMPARE(data.urls(), (QList<QUrl>{QUrl::fromLocalFile("/tmp/a b.url"), QUrl::fromLocalFile("/tmp/c.txt")}));
        QCOMPARE(data.data(DropFormat::GnomeCopiedFiles), gnome);
        QCOMPARE(data.data(DropFormat::KdeCutSelection), kde);
        QStringList files;
        QVERIFY(ReadDropFiles(data, files));
        // Both paths read back, whichever hint the data carries.
        QCOMPARE(files.size(), 2);
    }

    void shortcutIsAFileAndAnAddress() {
        QMimeData data;
        // A shortcut carries both the .url file's path and the address with its title, so a target
        // that takes either files or an address finds something to read.
        SetShortcutDragData(data, "/tmp/Fav.url", "http://fav.example/", "Fav");
        QStringList files;
        QVERIFY(ReadDropFiles(data, files));
        QCOMPARE(files, QStringList{"/tmp/Fav.url"});
        QString url, title;
        QVERIFY(ReadDropURL(data, url, title));
        QCOMPARE(url, QStringLiteral("http://fav.example/"));
        QCOMPARE(title, QStringLiteral("Fav"));
        QCOMPARE(data.data("text/x-moz-url"), utf16("http://fav.example/\nFav"));
    }

    void textAndHtml() {
        QMimeData html;
        html.setHtml("<p>Some <b>bold</b> words</p>");
        QString text;
        // ReadDropText finds no plain text in HTML-only data, so the HTML is read through its own
        // reader.
        QVERIFY(!ReadDropText(html, text));
        QVERIFY(HasDropHTML(html));
        QVERIFY(ReadDropHTML(html, text));
        QCOMPARE(text, QStringLiteral("<p>Some <b>bold</b> words</p>"));
        // With only HTML present the tags are stripped. When both are present the plain text is
        // taken unchanged, and empty data gives a null QString.
        QCOMPARE(DroppedPlainText(html), QStringLiteral("Some bold words"));
        QMimeData both;
        both.setHtml("<i>html</i>");
        both.setText("plain");
        QCOMPARE(DroppedPlainText(both), QStringLiteral("plain"));
        QCOMPARE(DroppedPlainText(QMimeData()), QString());
    }
};

QTEST_GUILESS_MAIN(DropDataTest)
#include "tst_drop_data.moc"
