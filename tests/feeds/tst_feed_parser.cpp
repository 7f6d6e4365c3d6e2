// The feed parser and the feed page: fields and fallbacks, item placement, the kinds that are
// converted, Atom, the sanitising of feed markup, and input that is broken, huge or encoded.

#include "feeds/FeedSanitizer.h"
#include "feeds/RssParser.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>

using namespace ondrel;

namespace {

// The first item has an empty pubDate next to dc:date and an author next to dc:creator, so it
// shows which field wins. The second item holds only a title. The channel description is escaped
// twice, so after parsing it reads "News &amp; notes", which the page shows unchanged.
const char kRss[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0" xmlns:dc="http://purl.org/dc/elements/1.1/">
<channel>
 <title>Example News</title>
 <link>http://example.org/</link>
 <description>News &amp;amp; notes</description>
 <language>en-us</language>
 <copyright>(c) Example</copyright>
 <managingEditor>ed@example.org</managingEditor>
 <lastBuildDate>Mon, 06 Sep 2021 16:45:00 GMT</lastBuildDate>
 <docs>http://example.org/rss</docs>
 <image><url>http://example.org/logo.png</url><title>Logo</title><link>http://example.org/</link><width>88</width></image>
 <item>
  <title>First</title>
  <link>http://example.org/1</link>
  <description>&lt;p&gt;Hello &lt;b&gt;world&lt;/b&gt;&lt;/p&gt;</description>
  <pubDate></pubDate>
  <dc:date>2021-09-06</dc:date>
  <author>a@example.org</author>
  <dc:creator>Ignored</dc:creator>
  <category>News</category>
  <comments>http://example.org/1#c</comments>
 </item>
 <item><title>Second</title></item>
</channel>
</rss>
)";

// One outer row with a nested table per item. The header cell with bgcolor FFF3C6 holds the linked
// title, then the Date and Creator lines. The body cell holds the description, the comments link
// and the category. Date comes from dc:date and Creator from author, and the channel language does
// not appear.
const char kRssPage[] =
    "<HTML>\r\n<HEAD>\r\n<title>Example News</title>\r\n</HEAD>\r\n"
    "<body style=\"font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 12.5px; line-height:150%;\">\r\n"
    "<BR><table align=center width=890 bgcolor=#FFCF63 cellpadding=0 cellspacing=\"1\">\r\n"
    "<a href=\"http://example.org/\"><img src=\"http://example.org/logo.png\" width=\"88\" alt=\"Logo\" border=\"0\"></a><p></p>"
    "<B><Font size=\"4\"><A href=\"http://example.org/\" target=\"_blank\">Example News</A></B></Font><br><br>"
    "News &amp; notes<br><br><hr>"
    "<A href=\"http://example.org/rss\" target=\"_blank\">[Docs]</A><br>"
    "<B>Managing Editor:</B> ed@example.org<br>"
    "<B>Last Build Date:</B> Mon, 06 Sep 2021 16:45:00 GMT<br>"
    "(c) Example<br><BR>"
    "<tr>\r\n"
    "\t<td width=\"100%\"  colspan=\"4\" bgcolor=\"#FFFFFF\">\r\n"
    "\t\t<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"4\" style=\"font-family: Verdana, Arial, Helvetica, "
    "sans-serif; font-size: 12.5px; line-height:150%;\">\r\n"
    "\t\t<tr height=24>\r\n"
    "\t\t\t<td bgcolor=\"FFF3C6\"><B><A href=\"http://example.org/1\" target=\"_blank\">First</A> </B>"
    "<BR><B>Date: </B>2021-09-06 <BR><B>Creator: </B>a@example.org </td>\r\n"
    "\t\t</tr>\r\n\t\t<tr>\r\n"
    "\t\t\t<td><BR><p>Hello <b>world</b></p>"
    "<hr><A href=\"http://example.org/1#c\" target=\"_blank\">[Comments]</A><hr><b>Category: </b>News<BR><BR></td>\r\n"
    "\t\t</tr>\r\n\t\t</table>\r\n\t</td>\r\n</tr>\r\n"
    "<tr>\r\n"
    "\t<td width=\"100%\"  colspan=\"4\" bgcolor=\"#FFFFFF\">\r\n"
    "\t\t<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"4\" style=\"font-family: Verdana, Arial, Helvetica, "
    "sans-serif; font-size: 12.5px; line-height:150%;\">\r\n"
    "\t\t<tr height=24>\r\n"
    "\t\t\t<td bgcolor=\"FFF3C6\"><B>Second</B></td>\r\n"
    "\t\t</tr>\r\n\t\t<tr>\r\n"
    "\t\t\t<td><BR></td>\r\n"
    "\t\t</tr>\r\n\t\t</table>\r\n\t</td>\r\n</tr>\r\n"
    "</table>\r\n</body>\r\n";

// The item is a sibling of the channel under the root, as RDF places it. The channel image is only
// a resource reference with no url child.
const char kRdf[] = R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns="http://purl.org/rss/1.0/"
         xmlns:dc="http://purl.org/dc/elements/1.1/">
<channel rdf:about="http://example.org/">
 <title>RDF Site</title>
 <link>http://example.org/</link>
 <description>About things</description>
 <dc:language>de</dc:language>
 <dc:date>2004-01-01</dc:date>
 <image rdf:resource="http://example.org/none.png"/>
 <items><rdf:Seq><rdf:li resource="http://example.org/a"/></rdf:Seq></items>
</channel>
<item rdf:about="http://example.org/a">
 <title>A</title><link>http://example.org/a</link><description>Plain</description>
 <dc:subject>Topic</dc:subject><dc:creator>Kim</dc:creator>
</item>
</rdf:RDF>
)";

// No logo appears, since the image has no url. The channel's dc:date shows as Published Date, and
// the item's dc:subject and dc:creator show as Subject and Creator.
const char kRdfPage[] =
    "<HTML>\r\n<HEAD>\r\n<title>RDF Site</title>\r\n</HEAD>\r\n"
    "<body style=\"font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 12.5px; line-height:150%;\">\r\n"
    "<BR><table align=center width=890 bgcolor=#FFCF63 cellpadding=0 cellspacing=\"1\">\r\n"
    "<B><Font size=\"4\"><A href=\"http://example.org/\" target=\"_blank\">RDF Site</A></B></Font><br><br>"
    "About things<br><br><hr><B>Published Date:</B> 2004-01-01<br><BR>"
    "<tr>\r\n"
    "\t<td width=\"100%\"  colspan=\"4\" bgcolor=\"#FFFFFF\">\r\n"
    "\t\t<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"4\" style=\"font-family: Verdana, Arial, Helvetica, "
    "sans-serif; font-size: 12.5px; line-height:150%;\">\r\n"
    "\t\t<tr height=24>\r\n"
    "\t\t\t<td bgcolor=\"FFF3C6\"><B><A href=\"http://example.org/a\" target=\"_blank\">A</A> </B><BR><B>Creator: </B>Kim "
    "</td>\r\n"
    "\t\t</tr>\r\n\t\t<tr>\r\n"
    "\t\t\t<td><BR>Plain<hr><b>Subject: </b>Topic<BR><BR></td>\r\n"
    "\t\t</tr>\r\n\t\t</table>\r\n\t</td>\r\n</tr>\r\n"
    "</table>\r\n</body>\r\n";

// A channel with a title but no link gets an unlinked title and no item rows.
const char kEmptyChannelPage[] =
    "<HTML>\r\n<HEAD>\r\n<title>Quiet</title>\r\n</HEAD>\r\n"
    "<body style=\"font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 12.5px; line-height:150%;\">\r\n"
    "<BR><table align=center width=890 bgcolor=#FFCF63 cellpadding=0 cellspacing=\"1\">\r\n"
    "<B><Font size=\"4\">Quiet</B></Font><br><br><hr><BR>"
    "</table>\r\n</body>\r\n";

// Returns a marker instead of the empty page, so a failed conversion shows up plainly in a
// QCOMPARE difference.
QString generated(const QString &xml) {
    QString page;
    return GenerateFeedPage(xml, TRSSParser::LoadText, page) ? page : QStringLiteral("(not converted)");
}

// The Load result is ignored. Callers check Kind() or the items instead.
TRSSParser parsed(const QString &xml) {
    TRSSParser parser;
    parser.Load(xml, TRSSParser::LoadText);
    return parser;
}

// Declares the dc, jf and content prefixes with made-up URIs. The rows still expect dc: and jf:
// fields to be read, so the fields are matched by their prefixed name. afterChannel puts elements
// under the root, after the channel.
QString rss(const QString &channelInner, const QString &afterChannel = {}) {
    return QStringLiteral("<rss version=\"2.0\" xmlns:dc=\"urn:dc\" xmlns:jf=\"urn:jf\" xmlns:content=\"urn:c\"><channel>") +
           channelInner + QStringLiteral("</channel>") + afterChannel + QStringLiteral("</rss>");
}

}  // namespace

class FeedParserTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wholePages_data() {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("page");
        QTest::newRow("RSS 2.0") << QString::fromUtf8(kRss) << QString::fromUtf8(kRssPage);
        QTest::newRow("RDF") << QString::fromUtf8(kRdf) << QString::fromUtf8(kRdfPage);
        QTest::newRow("channel without items")
            << rss(QStringLiteral("<title>Quiet</title>")) << QString::fromUtf8(kEmptyChannelPage);
    }
    // The whole generated page must match character for character, including its CRLF and tab
    // layout.
    void wholePages() {
        QFETCH(QString, xml);
        QFETCH(QString, page);
        QCOMPARE(generated(xml), page);
    }

    void channelAndImageRecords() {
        const TRSSParser parser = parsed(QString::fromUtf8(kRss));
        QCOMPARE(parser.Kind(), FeedKind::Rss);
        const TRSSHead &head = parser.Head();
        QCOMPARE(head.language, QStringLiteral("en-us"));
        QCOMPARE(head.description, QStringLiteral("News &amp; notes"));
        // The image fields are compared in record order, and the last one stays empty for this
        // feed.
        QCOMPARE(head.image, (TRSSHeadImg{QStringLiteral("http://example.org/logo.png"), QStringLiteral("Logo"),
                                          QStringLiteral("http://example.org/"), QStringLiteral("88"), QString()}));
        QCOMPARE(parser.ItemCount(), 2);
        // Item() returns an empty optional for any index outside 0..ItemCount()-1, here 2 and -1.
        QVERIFY(!parser.Item(2).has_value());
        QVERIFY(!parser.Item(-1).has_value());
        QCOMPARE(parser.Item(1)->title, QStringLiteral("Second"));
        // For RDF, the language comes from dc:language.
        QCOMPARE(parsed(QString::fromUtf8(kRdf)).Head().language, QStringLiteral("de"));
    }

    void itemFields_data() {
        QTest::addColumn<QString>("xml");
        // Rows join the first item's title, date and author with the item count, so "t|D2||1"
        // means title t, date D2, no author and one item.
        QTest::addColumn<QString>("expected");  // title|date|author|items
        // A pubDate holding only a blank counts as empty, so dc:date is used.
        QTest::newRow("empty pubDate falls back to dc:date")
            << rss(QStringLiteral("<item><title>t</title><pubDate> </pubDate><dc:date>D2</dc:date></item>")) << "t|D2||1";
        QTest::newRow("jf:creationDate is the last date")
            << rss(QStringLiteral("<item><title>t</title><jf:creationDate>D3</jf:creationDate></item>")) << "t|D3||1";
        QTest::newRow("author wins over dc:creator")
            << rss(QStringLiteral("<item><title>t</title><author>A</author><dc:creator>C</dc:creator></item>")) << "t||A|1";
        QTest::newRow("jf:author before dc:creator")
            << rss(QStringLiteral("<item><dc:creator>C</dc:creator><jf:author>J</jf:author></item>")) << "||J|1";
        // Only the first title counts, even when it is empty, so "late" is never used.
        QTest::newRow("the first element of a name counts, even empty")
            << rss(QStringLiteral("<item><title></title><title>late</title></item>")) << "|||1";
        // CDATA text, the blank and the nested element's text are joined: "a<b" + " " + "c".
        QTest::newRow("text content includes CDATA and nested text")
            << rss(QStringLiteral("<item><title><![CDATA[a<b]]> <x>c</x></title></item>")) << "a<b c|||1";
        // When the channel has no items, the items under the root are used, including the empty
        // <item/>, which gives 2.
        QTest::newRow("RSS items under the root when the channel has none")
            << rss(QStringLiteral("<title>c</title>"), QStringLiteral("<item><title>r1</title></item><item/>")) << "r1|||2";
        // When the channel has items, the item under the root is ignored.
        QTest::newRow("RSS prefers the channel's items")
            << rss(QStringLiteral("<item><title>c1</title></item>"), QStringLiteral("<item><title>r1</title></item>"))
            << "c1|||1";
        // RDF works the other way round: the root's items win over the channel's.
        QTest::newRow("RDF prefers the root's items")
            << QStringLiteral(
                   "<rdf:RDF xmlns:rdf=\"urn:r\"><channel><item><title>c1</title></item></channel>"
                   "<item><title>r1</title></item></rdf:RDF>")
            << "r1|||1";
        // Root and channel names are matched without regard to case.
        QTest::newRow("RDF takes the channel's items when the root has none")
            << QStringLiteral("<RDF:rdf xmlns:RDF=\"urn:r\"><Channel><item><title>c1</title></item></Channel></RDF:rdf>")
            << "c1|||1";
        // The inner item counts as part of the outer one, not as a second item.
        QTest::newRow("an item inside an item is part of it")
            << rss(QStringLiteral("<item><title>outer</title><item><title>inner</title></item></item>")) << "outer|||1";
    }
    // Only the first item's fields are compared, together with the count.
    void itemFields() {
        QFETCH(QString, xml);
        QFETCH(QString, expected);
        const TRSSParser parser = parsed(xml);
        QVERIFY(parser.ItemCount() > 0);
        const TRSSFeedItem item = *parser.Item(0);
        QCOMPARE(QStringList({item.title, item.date, item.author, QString::number(parser.ItemCount())}).join(QLatin1Char('|')),
                 expected);
    }

    // In these rows, 2 is the kind an RSS root gives, as kindsWithoutRegardToCase shows. Each row
    // must still produce no page.
    void notConverted_data() {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<int>("kind");
        QTest::newRow("style sheet") << QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"s.xsl\"?>") + rss({}) << 4;
        // These rows keep the RSS kind but are not converted, because the channel must be the
        // root's first child, with no comment or text before it.
        QTest::newRow("first child a comment") << QStringLiteral("<rss><!-- c --><channel><title>x</title></channel></rss>") << 2;
        QTest::newRow("first child not the channel") << QStringLiteral("<rss><title>x</title><channel/></rss>") << 2;
        QTest::newRow("text before the channel") << QStringLiteral("<rss>text<channel/></rss>") << 2;
        QTest::newRow("other document") << QStringLiteral("<note><channel/></note>") << 0;
        QTest::newRow("not well-formed") << QStringLiteral("<rss><channel><title>x</channel></rss>") << 0;
        // Cutting the document at 400 characters leaves it unclosed.
        QTest::newRow("cut short") << QString::fromUtf8(kRss).left(400) << 0;
        QTest::newRow("undefined entity") << QStringLiteral("<rss><channel><title>&nope;</title></channel></rss>") << 0;
        QTest::newRow("two roots") << QStringLiteral("<rss><channel/></rss><rss/>") << 0;
        QTest::newRow("empty") << QString() << 0;
        // Seven characters: three control or high bytes followed by "<rss>".
        QTest::newRow("binary") << QString::fromLatin1("\x01\x02\xff<rss>", 7) << 0;
    }
    void notConverted() {
        QFETCH(QString, xml);
        QFETCH(int, kind);
        // The page is preset, so the test also checks that a failed conversion clears it.
        QString page = QStringLiteral("stale");
        QVERIFY(!GenerateFeedPage(xml, TRSSParser::LoadText, page));
        QVERIFY(page.isEmpty());
        QCOMPARE(int(parsed(xml).Kind()), kind);
    }

    void kindsWithoutRegardToCase_data() {
        QTest::addColumn<QString>("root");
        QTest::addColumn<int>("kind");
        QTest::newRow("RSS") << "RSS" << 2;
        QTest::newRow("rdf:rdf") << "rdf:rdf" << 1;
        QTest::newRow("Feed") << "Feed" << 3;
    }
    void kindsWithoutRegardToCase() {
        QFETCH(QString, root);
        QFETCH(int, kind);
        // Declaring the rdf prefix keeps the "rdf:rdf" root well-formed. The rows expect 2, 1 and
        // 3 whatever the case of the root name.
        QCOMPARE(int(parsed(QStringLiteral("<%1 xmlns:rdf=\"urn:r\"><channel/></%1>").arg(root)).Kind()), kind);
    }

    void atomEntriesMapped() {
        const QString atom = QStringLiteral(
            "<feed xmlns=\"http://www.w3.org/2005/Atom\" xml:lang=\"en\">"
            "<title type=\"html\">Atom &amp;amp; more</title><subtitle>Sub &lt;line&gt;</subtitle>"
            "<link rel=\"self\" href=\"http://example.org/feed\"/><link href=\"http://example.org/\"/>"
            "<updated>2024-01-02T00:00:00Z</updated><author><name>Feed Author</name></author>"
            "<entry><title>One</title>"
            "<link rel=\"enclosure\" href=\"http://example.org/a.mp3\"/><link rel=\"alternate\" href=\"http://example.org/1\"/>"
            "<published>2024-01-01</published><updated>2024-01-03</updated>"
            "<author><name>Ann</name><email>ann@example.org</email></author><author><name>Bob</name></author>"
            "<category term=\"tech\" label=\"Technology\"/><category term=\"other\"/>"
            "<summary type=\"html\">&lt;b&gt;Short&lt;/b&gt;</summary>"
            "<content type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\"><p>Full <em>text</em> &amp; "
            "more</p></div></content>"
            "</entry>"
            "<entry><title>Two</title><published>2024-02-01</published><content>1 &lt; 2</content></entry>"
            "</feed>");
        TRSSParser parser;
        // Both the head and the entries are checked, then the page made from them.
        QVERIFY(parser.Load(atom, TRSSParser::LoadText));
        QCOMPARE(parser.Kind(), FeedKind::Atom);
        // The HTML-typed title is XML-decoded to "Atom &amp; more" and then HTML-decoded to "Atom
        // & more".
        QCOMPARE(parser.Head().title, QStringLiteral("Atom & more"));
        // The link without a rel is taken, not the rel="self" one.
        QCOMPARE(parser.Head().link, QStringLiteral("http://example.org/"));
        // The plain-text subtitle keeps its decoded "<line>" escaped again as text.
        QCOMPARE(parser.Head().description, QStringLiteral("Sub &lt;line&gt;"));
        QCOMPARE(parser.Head().language, QStringLiteral("en"));
        QCOMPARE(parser.Head().managingEditor, QStringLiteral("Feed Author"));
        QCOMPARE(parser.Head().lastBuildDate, QStringLiteral("2024-01-02T00:00:00Z"));
        QCOMPARE(parser.ItemCount(), 2);
        const TRSSFeedItem one = *parser.Item(0);
        QCOMPARE(one.title, QStringLiteral("One"));
        QCOMPARE(one.link, QStringLiteral("http://example.org/1"));
        // For the first entry, updated is taken over published, and the enclosure link is skipped
        // in favour of the alternate one.
        QCOMPARE(one.date, QStringLiteral("2024-01-03"));
        // Only the first author's name is kept, and the category uses its term, not its label.
        QCOMPARE(one.author, QStringLiteral("Ann"));
        QCOMPARE(one.category, QStringLiteral("tech"));
        QCOMPARE(one.description, QStringLiteral("<b>Short</b>"));
        // XHTML content keeps its inner markup as written, wrapper div included.
        QCOMPARE(one.content,
                 QStringLiteral("<div xmlns=\"http://www.w3.org/1999/xhtml\"><p>Full <em>text</em> &amp; more</p></div>"));
        const TRSSFeedItem two = *parser.Item(1);
        QCOMPARE(two.date, QStringLiteral("2024-02-01"));
        // The second entry's plain-text content becomes an escaped description, and its content
        // field stays empty.
        QCOMPARE(two.description, QStringLiteral("1 &lt; 2"));  // text content stays text
        QVERIFY(two.content.isEmpty());

        QString page;
        QVERIFY(parser.MakePage(page));
        // The decoded title is escaped again for the page's title element.
        QVERIFY(page.contains(QStringLiteral("<title>Atom &amp; more</title>")));
        QVERIFY(page.contains(QStringLiteral("<A href=\"http://example.org/1\" target=\"_blank\">One</A> </B>")));
        // Description and content are shown one after the other, separated by hr. The div loses
        // its namespace attribute on the page.
        QVERIFY(page.contains(QStringLiteral(
            "<BR><b>Short</b><hr><div><p>Full <em>text</em> &amp; more</p></div><hr><b>Category: </b>tech<BR><BR>")));
        QVERIFY(page.contains(QStringLiteral("<td><BR>1 &lt; 2<BR><BR></td>")));
    }

    void hostileValuesAreInert() {
        const QString xml = rss(QStringLiteral(
            "<title>&lt;script&gt;alert(1)&lt;/script&gt;</title><link>javascript:alert(1)</link>"
            "<image><url>data:image/png;base64,AAAA</url><title>\"onload=\"x</title></image>"
            "<item><title>&lt;b&gt;Bold&lt;/b&gt; \"quoted\"</title><link> JaVa&#x09;ScRiPt:alert(2)</link>"
            "<comments>vbscript:msgbox</comments>"
            "<description><![CDATA[<script>alert(3)</script><img src=x onerror=alert(4)>"
            "<a href=\"javascript:alert(5)\">j</a><iframe src=\"http://evil/\"></iframe>"
            "<form action=\"http://evil/\"><input name=q></form><meta http-equiv=\"refresh\" content=\"0;url=http://evil/\">"
            "<style>body{display:none}</style><svg onload=alert(6)><script>alert(7)</script></svg>"
            "<p onclick=\"alert(8)\" style=\"color:red\">kept</p>]]></description></item>"));
        const QString page = generated(xml);
        QVERIFY(page.startsWith(QStringLiteral("<HTML>")));
        // None of these fragments may appear anywhere on the page, matched without regard to case.
        for (const char *active : {"<script", "onerror", "onload", "onclick", "javascript", "vbscript", "data:", "<iframe",
                                   "<form", "<input", "<meta", "<style", "<svg"})
            QVERIFY2(!page.contains(QLatin1String(active), Qt::CaseInsensitive), active);
        QVERIFY(page.contains(QStringLiteral("<title>&lt;script&gt;alert(1)&lt;/script&gt;</title>")));
        // The item title stays text, and its quotes are escaped as &quot;.
        QVERIFY(page.contains(QStringLiteral("<B>&lt;b&gt;Bold&lt;/b&gt; &quot;quoted&quot;</B>")));
        // What remains of the description: the img keeps src x, the anchor loses its href, and the
        // p loses both its handler and its style.
        QVERIFY(page.contains(QStringLiteral("<img src=\"x\"><a>j</a><p>kept</p>")));
    }

    // Encodings that can write markup in another form are refused, as bytes and as text.
    void markupHidingEncodingsAreRefused_data() {
        QTest::addColumn<QByteArray>("encoding");
        QTest::newRow("utf-7") << QByteArray("utf-7");
        QTest::newRow("UTF7") << QByteArray("UTF7");
        QTest::newRow("EBCDIC") << QByteArray("IBM037");
        QTest::newRow("unknown") << QByteArray("x-made-up");
    }
    void markupHidingEncodingsAreRefused() {
        QFETCH(QByteArray, encoding);
        // The title is markup only if read as UTF-7, so each encoding name is tried on the same
        // bytes.
        const QByteArray xml = "<?xml version=\"1.0\" encoding=\"" + encoding +
                               "\"?><rss><channel><title>+ADw-script+AD4-alert(1)+ADw-/script+AD4-</title>"
                               "<item><title>One</title></item></channel></rss>";
        TRSSParser bytes;
        QVERIFY(!bytes.LoadBytes(xml));
        // A UTF-8 byte order mark in front does not override the declared encoding.
        QVERIFY(!bytes.LoadBytes("\xEF\xBB\xBF" + xml));
        QString page;
        // Passed as text, the declaration alone is enough to refuse the feed, and the page stays
        // empty.
        QVERIFY(!GenerateFeedPage(QString::fromLatin1(xml), TRSSParser::LoadText, page));
        QVERIFY(page.isEmpty());
        // The same feed declared as UTF-8 shows the text as it stands.
        TRSSParser utf8;
        // Only the declaration holds the encoding name, so replace changes just that.
        QVERIFY(utf8.LoadBytes(QByteArray(xml).replace(encoding, "UTF-8")));
        QCOMPARE(utf8.Head().title, QStringLiteral("+ADw-script+AD4-alert(1)+ADw-/script+AD4-"));
    }

    // Control characters and unpaired surrogates never reach a value or the page, whichever
    // way they came in.
    void controlCharactersAndLoneSurrogatesAreCleaned() {
        // The explicit length of 12 keeps the embedded NUL in the view. Of
        // a,1,b,0,c,tab,d,newline,e,7F,85,f, the 1, 0, 7F and 85 are removed and tab and newline
        // stay, giving "abc\td\nef".
        QCOMPARE(CleanFeedText(QStringView(u"a\u0001b\u0000c\td\ne\u007f\u0085f", 12)), QStringLiteral("abc\td\nef"));
        const QChar lone[] = {QChar(u'x'), QChar(0xDB4D), QChar(u'y'), QChar(0xDC00), QChar(0xD83D), QChar(0xDE00)};
        // The lone high surrogate before y and the lone low one after it each become U+FFFD, while
        // the proper pair at positions 4 and 5 is kept.
        QCOMPARE(CleanFeedText(QStringView(lone, 6)), QStringLiteral("x\uFFFDy\uFFFD") + QString(lone + 4, 2));

        // A UTF-16 feed whose title holds an unpaired surrogate, and one with references to
        // control characters.
        QString withLone = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-16\"?><rss><channel><title>T</title>"
            "<item><title>a_b</title></item></channel></rss>");
        // Puts a high surrogate with no partner into the item title.
        withLone.replace(u'_', QChar(0xDB4D));
        // A byte order mark for little-endian UTF-16, followed by the string's units copied as
        // they are.
        QByteArray utf16("\xFF\xFE");
        utf16.append(reinterpret_cast<const char *>(withLone.utf16()), withLone.size() * 2);
        const QByteArray references =
            "<?xml version=\"1.0\"?><rss><channel><title>T</title>"
            "<item><title>a&#1;&#0;&#x1F;b</title></item></channel></rss>";
        // Either feed may be refused by the XML reader, but at least one must load so that the
        // cleaning is actually tested.
        int shown = 0;
        for (const QByteArray &feed : {utf16, references}) {
            TRSSParser parser;
            if (!parser.LoadBytes(feed)) continue;  // refused by the XML reader: nothing to show
            ++shown;
            const QString title = parser.Item(0)->title;
            QVERIFY2(title.startsWith(u'a') && title.endsWith(u'b'), qPrintable(title));
            // Every title character must be at least 0x20 and not a surrogate.
            for (const QChar c : title) QVERIFY(c.unicode() >= 0x20 && !c.isSurrogate());
            QString page;
            QVERIFY(parser.MakePage(page));
            // The page may keep tab, newline and CR, since its own layout uses them.
            for (const QChar c : page)
                QVERIFY(!c.isSurrogate() && (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r'));
        }
        QVERIFY(shown > 0);
    }

    void sanitizedMarkup_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        // Tag names are lowercased and the self-closing slash of br is dropped.
        QTest::newRow("formatting kept") << "<P>a<br/><b>b</b><I>i</I><ul><li>x</li></ul></P>"
                                         << "<p>a<br><b>b</b><i>i</i><ul><li>x</li></ul></p>";
        // target is dropped, and attribute values are rewritten with double quotes.
        QTest::newRow("links and images kept")
            << "<a href='http://e.org/?a=1&amp;b=2' target=_top title=t>l</a><img src=\"/i.png\" alt=\"x\">"
            << "<a href=\"http://e.org/?a=1&amp;b=2\" title=\"t\">l</a><img src=\"/i.png\" alt=\"x\">";
        // The whole script is dropped, together with any markup inside it.
        QTest::newRow("script with markup inside") << "a<script>if (1 < 2) document.write('<b>x</b>')</script>b"
                                                   << "ab";
        QTest::newRow("script end tag in other case") << "a<SCRIPT type=x>y</ScRiPt >b"
                                                      << "ab";
        // A script that is never closed swallows everything after it.
        QTest::newRow("unclosed script drops the rest") << "a<script>b<p>c"
                                                        << "a";
        // Nested objects are counted, so the inner end tag does not end the outer one, and the p
        // inside is dropped.
        QTest::newRow("nested objects") << "a<object><object></object><p>in</p></object>b"
                                        << "ab";
        // Entities in the href are decoded before the scheme is checked, so the javascript link is
        // still caught.
        QTest::newRow("entity-coded javascript") << "<a href=\"&#106;avascript&colon;x\">j</a>"
                                                 << "<a>j</a>";
        QTest::newRow("javascript with line breaks") << "<a href=\"jav&#x0A;ascript:x\">j</a>"
                                                     << "<a>j</a>";
        // The data URL is removed together with its attribute.
        QTest::newRow("data image") << "<img src=\"data:image/svg+xml,<svg onload=x>\">"
                                    << "<img>";
        QTest::newRow("mail and relative links") << "<a href=\"mailto:a@b\">m</a><a href=\"../x\">r</a>"
                                                 << "<a href=\"mailto:a@b\">m</a><a href=\"../x\">r</a>";
        // Images only accept some schemes, and ftp is not one of them.
        QTest::newRow("ftp image refused") << "<img src=\"ftp://h/i.png\">"
                                           << "<img>";
        // A quote inside a value is escaped, so it cannot end the attribute.
        QTest::newRow("attribute quote escapes") << "<img alt='a\"onerror=\"x' src=\"h.png\">"
                                                 << "<img alt=\"a&quot;onerror=&quot;x\" src=\"h.png\">";
        QTest::newRow("stray end tags dropped") << "</td></table>x</b>"
                                                << "x";
        QTest::newRow("unclosed elements closed") << "<div><b>x"
                                                  << "<div><b>x</b></div>";
        // A td outside a table is dropped but its text kept. Inside a table, the cell stays.
        QTest::newRow("table parts only inside a table") << "<td>x</td><table><tr><td>y</td></tr></table>"
                                                         << "x<table><tr><td>y</td></tr></table>";
        QTest::newRow("comments and doctype dropped") << "a<!-- <script>x</script> -->b<!DOCTYPE html><?php x ?>c"
                                                      << "abc";
        // A lone < is escaped, while > is left as it is.
        QTest::newRow("lone angle bracket") << "1 < 2 and 3 > 2"
                                            << "1 &lt; 2 and 3 > 2";
        // A tag cut off before its end drops the rest of the input.
        QTest::newRow("unfinished tag") << "a<img src=\"x"
                                        << "a";
        QTest::newRow("unknown elements keep their text") << "<article><section>t</section></article>"
                                                          << "t";
        // plaintext ends the output, and the open b is closed.
        QTest::newRow("plaintext ends it") << "<b>a<plaintext><b>x"
                                           << "<b>a</b>";
        // The text of the form and of the button stays. Select, option and textarea are dropped
        // together with their contents.
        QTest::newRow("form fields")
            << "<form>f<button>b</button><select><option>o</option></select><textarea>t</textarea></form>"
            << "fb";
    }
    void sanitizedMarkup() {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(SanitizeFeedHtml(html), expected);
    }

    void deepNestingIsBounded() {
        const QString html = QStringLiteral("<div>").repeated(5000) + QStringLiteral("x");
        const QString out = SanitizeFeedHtml(html);
        // Of 5000 nested divs, 64 are kept, and each of them is closed.
        QCOMPARE(out.count(QStringLiteral("<div>")), 64);
        QCOMPARE(out.count(QStringLiteral("</div>")), 64);
    }

    void safeUrls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("image");
        // & and " are escaped for use inside an attribute.
        QTest::newRow("http") << "http://a/b?c=1&d=\"2\""
                              << "http://a/b?c=1&amp;d=&quot;2&quot;"
                              << "http://a/b?c=1&amp;d=&quot;2&quot;";
        // Blanks around the address are trimmed.
        QTest::newRow("blanks around") << " \thttps://a/ \n"
                                       << "https://a/"
                                       << "https://a/";
        QTest::newRow("javascript") << "JavaScript:x"
                                    << ""
                                    << "";
        // A control character in front of the scheme does not hide it.
        QTest::newRow("control before scheme") << QString::fromLatin1("\x01javascript:x") << ""
                                               << "";
        QTest::newRow("data") << "data:text/html,x"
                              << ""
                              << "";
        QTest::newRow("file") << "file:///etc/passwd"
                              << ""
                              << "";
        // mailto is accepted for links only, never for images.
        QTest::newRow("mailto") << "mailto:a@b"
                                << "mailto:a@b"
                                << "";
        // A colon after a slash does not make a scheme, so the relative path stays.
        QTest::newRow("relative with colon later") << "/a:b"
                                                   << "/a:b"
                                                   << "/a:b";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void safeUrls() {
        QFETCH(QString, url);
        QFETCH(QString, link);
        QFETCH(QString, image);
        QCOMPARE(SafeFeedUrl(url, FeedUrlUse::Link), link);
        QCOMPARE(SafeFeedUrl(url, FeedUrlUse::Image), image);
    }

    void entities_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("named") << "a&amp;b&lt;&gt;&quot;&nbsp;" << QStringLiteral("a&b<>\"\u00A0");
        // The last reference lacks its semicolon and is still decoded.
        QTest::newRow("numeric") << "&#65;&#x42;&#X43"
                                 << "ABC";
        // Zero, a surrogate and a number too large for a character each become U+FFFD.
        QTest::newRow("out of range") << "&#0;&#xD800;&#99999999999;" << QStringLiteral("\uFFFD\uFFFD\uFFFD");
        // Unknown names, a bare & and an empty numeric reference are left as written.
        QTest::newRow("unknown stays") << "&bogus; & &#;"
                                       << "&bogus; & &#;";
    }
    void entities() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(DecodeHtmlEntities(in), out);
    }

    void legacyEncodings_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("title");
        QTest::newRow("windows-1252")
            << QByteArray(
                   "<?xml version=\"1.0\" encoding=\"windows-1252\"?><rss><channel><title>caf\xE9 \x80</title></channel></rss>")
            << QStringLiteral("café €");
        QTest::newRow("ISO-8859-1")
            << QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?><rss><channel><title>gr\xFCn</title></channel></rss>")
            << QStringLiteral("grün");
        QTest::newRow("KOI8-R")
            << QByteArray("<?xml version=\"1.0\" encoding=\"koi8-r\"?><rss><channel><title>\xF0\xD2\xC9</title></channel></rss>")
            << QStringLiteral("При");
        QTest::newRow("Shift_JIS")
            << QByteArray(
                   "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><rss><channel><title>\x93\xfa\x96\x7b</title></channel></rss>")
            << QStringLiteral("日本");
    }
    // Each row's bytes must be decoded by the encoding they declare.
    void legacyEncodings() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, title);
        TRSSParser parser;
        QVERIFY(parser.LoadBytes(bytes));
        QCOMPARE(parser.Head().title, title);

        // The same document named by its file, as a path and as a file address.
        QTemporaryDir dir;
        // The same bytes are written to a temporary file and read back through the address load.
        const QString path = dir.filePath(QStringLiteral("feed.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // Loads the file once by plain path and once as a file URL.
        for (const QString &address : {path, QUrl::fromLocalFile(path).toString()}) {
            TRSSParser fromFile;
            QVERIFY(fromFile.Load(address, TRSSParser::LoadFromAddress));
            QCOMPARE(fromFile.Head().title, title);
        }
    }

    void addressesThatAreNotReadable() {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("pipe.xml"));
        // mkfifo returns 0 when the pipe was made.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        TRSSParser parser;
        QVERIFY(!parser.Load(fifo, TRSSParser::LoadFromAddress));  // refused, without waiting for a writer
        QVERIFY(!parser.Load(dir.filePath(QStringLiteral("missing.xml")), 8));
        // An http address is not read by this load.
        QVERIFY(!parser.Load(QStringLiteral("http://127.0.0.1:1/feed.xml"), TRSSParser::LoadFromAddress));
        // LoadAsync is given feed text instead of a source, so it refuses. Busy() then stays
        // false.
        QVERIFY(!parser.Load(QString::fromUtf8(kRss), TRSSParser::LoadAsync));  // no source named
        QVERIFY(!parser.Busy());
    }

    void enormousFeed() {
        // 20,000 items, over 10 MB.
        QString xml = QStringLiteral("<rss><channel><title>Big</title>");
        const QString body = QStringLiteral("&lt;p&gt;") + QStringLiteral("word ").repeated(100) + QStringLiteral("&lt;/p&gt;");
        for (int i = 0; i < 20000; ++i)
            xml += QStringLiteral(
                       "<item><title>Item %1</title><link>http://example.org/%1</link><description>%2</description></item>")
                       .arg(i)
                       .arg(body);
        xml += QStringLiteral("</channel></rss>");
        // Over 10,000,000 bytes in UTF-8.
        QVERIFY(xml.toUtf8().size() > 10 * 1000 * 1000);
        QString page;
        QVERIFY(GenerateFeedPage(xml, TRSSParser::LoadText, page));
        // One header row per item.
        QCOMPARE(page.count(QStringLiteral("<tr height=24>")), 20000);
        QVERIFY(page.contains(QStringLiteral(">Item 19999</A>")));
    }

    void deepNesting_data() {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("converts");
        // 200000 nested elements.
        const int depth = 200000;
        // Deep markup inside a description is fine, and the feed converts with one item.
        QTest::newRow("deep inside a description")
            << rss(QStringLiteral("<item><title>deep</title><description>") + QStringLiteral("<x>").repeated(depth) +
                   QStringLiteral("t") + QStringLiteral("</x>").repeated(depth) + QStringLiteral("</description></item>"))
            << true;
        // Elements that are opened and never closed leave the document not well-formed.
        QTest::newRow("deep and never closed") << rss(QStringLiteral("<item>") + QStringLiteral("<x>").repeated(depth)) << false;
        QTest::newRow("deep atom xhtml content")
            << QStringLiteral("<feed><entry><title>d</title><content type=\"xhtml\">") + QStringLiteral("<div>").repeated(depth) +
                   QStringLiteral("</div>").repeated(depth) + QStringLiteral("</content></entry></feed>")
            << true;
    }
    void deepNesting() {
        QFETCH(QString, xml);
        QFETCH(bool, converts);
        QString page;
        QCOMPARE(GenerateFeedPage(xml, TRSSParser::LoadText, page), converts);
        // A converted deep feed has exactly one item row.
        if (converts) QCOMPARE(page.count(QStringLiteral("<tr height=24>")), 1);
    }

    void entityExpansionIsRefused() {
        // "a" is 10 characters, and each later entity holds ten references to the one before. The
        // definitions therefore grow tenfold at each level: b 100, c 1000, up to j at 10^10
        // characters.
        QString xml = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaa\">");
        // Defines b to j, with i running from 1 to 9.
        for (int i = 1; i < 10; ++i)
            xml += QStringLiteral("<!ENTITY %1 \"%2\">")
                       .arg(QChar(u'a' + i))
                       .arg(QStringLiteral("&%1;").arg(QChar(u'a' + i - 1)).repeated(10));
        xml += QStringLiteral("]><rss><channel><title>&j;</title></channel></rss>");
        QString page;
        // The expansion is refused, so no page is made.
        QVERIFY(!GenerateFeedPage(xml, TRSSParser::LoadText, page));
    }
};

ONDREL_TEST_MAIN(FeedParserTest)
#include "tst_feed_parser.moc"
