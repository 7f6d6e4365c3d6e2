// The shared URL and string functions, case by case.

#include "nav/SearchTemplates.h"
#include "nav/StringFunctions.h"
#include "nav/UrlFunctions.h"
#include "nav/Wildcard.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ondrel;

// The value of a data column, usable inside an expression.
#define FETCHED(Type, name) (*static_cast<Type *>(QTest::qData(#name, ::qMetaTypeId<Type>())))

// Data-driven Qt test: each *_data slot declares columns and rows, and the slot of the same name
// without the suffix runs once per row. FETCHED reads a column in place, so a slot can compare
// several columns without declaring a local for each.
class UrlFunctionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void classification_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("about");
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("localFile");
        QTest::addColumn<bool>("networkFile");
        QTest::addColumn<bool>("http");
        QTest::newRow("about") << "ABOUT:blank" << true << false << false << false << false;
        QTest::newRow("drive path") << "C:\\dir\\a.htm" << false << true << false << false << false;
        QTest::newRow("local path") << "/home/me/a.htm" << false << true << false << false << false;
        QTest::newRow("local file url") << "file:///C:/a.htm" << false << true << true << false << false;
        QTest::newRow("network file url") << "FILE://server/share/a.htm" << false << true << false << true << false;
        QTest::newRow("http") << "http://example.com/" << false << false << false << false << true;
        QTest::newRow("https capitals") << "HTTPS://example.com/" << false << false << false << false << true;
        QTest::newRow("ftp") << "ftp://example.com/" << false << false << false << false << false;
        QTest::newRow("httpx") << "httpx://example.com" << false << false << false << false << false;
    }
    // Only the text column needs a QFETCH local; the boolean columns are read with FETCHED right
    // inside each comparison.
    void classification() {
        QFETCH(QString, text);
        QCOMPARE(IsAboutURL(text), FETCHED(bool, about));
        QCOMPARE(IsFileURL(text), FETCHED(bool, file));
        QCOMPARE(IsLocalFileURL(text), FETCHED(bool, localFile));
        QCOMPARE(IsNetworkFileURL(text), FETCHED(bool, networkFile));
        QCOMPARE(IsHttpURL(text), FETCHED(bool, http));
    }

    // The accepted form is four dotted decimal parts, each 0..255, optionally followed by ":" and
    // a numeric port, with surrounding spaces trimmed. Each rejecting row breaks one of these
    // rules: a value above 255, the wrong part count, a non-numeric or empty port, letters, an
    // empty part, over-long parts, or empty input.
    void ipv4_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("plain") << "192.168.0.1" << true;
        QTest::newRow("with port") << "10.0.0.1:8080" << true;
        QTest::newRow("trimmed") << "  1.2.3.4  " << true;
        QTest::newRow("part above 255") << "1.2.3.256" << false;
        QTest::newRow("three parts") << "1.2.3" << false;
        QTest::newRow("five parts") << "1.2.3.4.5" << false;
        QTest::newRow("port not a number") << "1.2.3.4:http" << false;
        QTest::newRow("empty port") << "1.2.3.4:" << false;
        QTest::newRow("letters") << "a.b.c.d" << false;
        QTest::newRow("empty part") << "1..3.4" << false;
        // Every part here would be in range by value, so rejection must come from the length of
        // the parts and not from their numeric value.
        QTest::newRow("too long") << "0001.0002.0003.4" << false;
        QTest::newRow("empty") << "" << false;
    }
    void ipv4() {
        QFETCH(QString, text);
        QCOMPARE(IsIPv4Address(text), FETCHED(bool, expected));
    }

    // IsUTF8 answers whether the bytes contain well-formed multi-byte sequences. Pure ASCII and
    // empty input both give false, even though they would decode as UTF-8. Only two- and
    // three-byte sequences are accepted; a four-byte lead byte gives false. A stray high byte that
    // is not part of a sequence also gives false.
    void isUtf8_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("expected");
        QTest::newRow("ascii is not utf-8") << QByteArray("hello") << false;
        QTest::newRow("two-byte") << QByteArray("gr\xC3\xBC\xC3\x9F") << true;
        QTest::newRow("three-byte") << QByteArray("\xE2\x82\xAC 5") << true;
        QTest::newRow("latin-1 byte") << QByteArray("gr\xFC\xDF") << false;
        QTest::newRow("lone trail byte") << QByteArray("a\x80 b") << false;
        QTest::newRow("truncated three-byte") << QByteArray("\xE2\x82") << false;
        QTest::newRow("four-byte lead") << QByteArray("\xF0\x9F\x98\x80") << false;
        // Traced: the leading two-byte sequence is valid, and the final byte is the last one in
        // the array and is not examined, so the result is true. In the next row the same byte is
        // followed by 'x', so it is examined and the result is false.
        QTest::newRow("last byte not examined") << QByteArray("\xC3\xBC\xFC") << true;
        QTest::newRow("sequence then latin-1") << QByteArray("\xC3\xBC\xFCx") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void isUtf8() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(IsUTF8(bytes), FETCHED(bool, expected));
    }

    // FileURLToPath decodes percent escapes as UTF-8 but leaves '+' as it is. A drive-letter URL
    // becomes a backslash path, and a URL with a host keeps "//host" in front. Input that is not a
    // file URL, whether already a path or an http address, is returned unchanged.
    void fileUrlToPath_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("escaped space") << "file:///home/me/my%20page.htm"
                                       << "/home/me/my page.htm";
        QTest::newRow("plus stays") << "file:///tmp/a+b.htm"
                                    << "/tmp/a+b.htm";
        QTest::newRow("utf-8 escapes") << "file:///tmp/gr%C3%BCn.htm" << QString::fromUtf8("/tmp/gr\xC3\xBCn.htm");
        QTest::newRow("windows drive") << "file:///C:/dir/a%20b.htm"
                                       << "C:\\dir\\a b.htm";
        QTest::newRow("network") << "file://server/share/f.htm"
                                 << "//server/share/f.htm";
        QTest::newRow("drive path unchanged") << "C:\\x\\y.htm"
                                              << "C:\\x\\y.htm";
        QTest::newRow("http unchanged") << "http://a/b"
                                        << "http://a/b";
    }
    void fileUrlToPath() {
        QFETCH(QString, text);
        QCOMPARE(FileURLToPath(text), FETCHED(QString, expected));
    }

    // Only ASCII letters and digits pass through unescaped. A space becomes '+', and every other
    // byte, including "-", ".", "_" and "~", becomes '%' plus two upper-case hex digits.
    void urlEncode_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("reserved") << QByteArray("a+b&c#d") << QByteArray("a%2Bb%26c%23d");
        QTest::newRow("space and slash") << QByteArray("a b/c") << QByteArray("a+b%2Fc");
        QTest::newRow("latin-1 byte") << QByteArray("\xFC") << QByteArray("%FC");
        QTest::newRow("alnum stays") << QByteArray("AZaz09") << QByteArray("AZaz09");
        QTest::newRow("dash and dot") << QByteArray("-._~") << QByteArray("%2D%2E%5F%7E");
    }
    void urlEncode() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(URLEncodeBytes(bytes), FETCHED(QByteArray, expected));
    }

    // The text is converted to UTF-8 before escaping, so the two-byte character yields two
    // escapes, and the space becomes '+' as in URLEncodeBytes.
    void urlEncodeTextUsesUtf8() { QCOMPARE(URLEncode(QString::fromUtf8("\xC3\xBC x")), QStringLiteral("%C3%BC+x")); }

    // '+' turns into a space, and %XX escapes are decoded with either case of hex digit. A '%'
    // without two hex digits after it, whether at the end, with one digit, or with non-hex
    // characters, makes the whole input come back unchanged. In the "bad hex" row the earlier '+'
    // is also left as it is.
    void urlDecode_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plus and escapes") << QByteArray("a+b%2Fc%41") << QByteArray("a b/cA");
        QTest::newRow("lone percent at end") << QByteArray("50%") << QByteArray("50%");
        QTest::newRow("percent and one digit") << QByteArray("a%4") << QByteArray("a%4");
        QTest::newRow("bad hex keeps everything") << QByteArray("a+b%zz") << QByteArray("a+b%zz");
        QTest::newRow("lower-case hex") << QByteArray("%c3%bc") << QByteArray("\xC3\xBC");
    }
    void urlDecode() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(URLDecodeBytes(bytes), FETCHED(QByteArray, expected));
    }

    // The decoded bytes are read as UTF-8 when they form valid UTF-8 and as Latin-1 otherwise. A
    // failed escape leaves the text as it was, and a decoded byte-order mark stays in the result
    // as U+FEFF.
    void urlDecodeText() {
        QCOMPARE(URLDecode(QStringLiteral("gr%C3%BCn")), QString::fromUtf8("gr\xC3\xBCn"));
        QCOMPARE(URLDecode(QStringLiteral("gr%FCn")), QString::fromLatin1("gr\xFCn"));
        QCOMPARE(URLDecode(QStringLiteral("100%")), QStringLiteral("100%"));
        QCOMPARE(URLDecode(QStringLiteral("%EF%BB%BFx")), QStringLiteral("\uFEFFx"));
    }

    void hostAndDomain_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("domain");
        QTest::newRow("plain") << "http://www.example.com/a/b"
                               << "www.example.com"
                               << "example.com";
        QTest::newRow("capital www") << "http://WWW.Example.com"
                                     << "WWW.Example.com"
                                     << "Example.com";
        QTest::newRow("www2 stays") << "http://www2.example.com/"
                                    << "www2.example.com"
                                    << "www2.example.com";
        QTest::newRow("port and user") << "ftp://me@host:21/x"
                                       << "me@host:21"
                                       << "me@host:21";
        QTest::newRow("file url") << "file:///C:/dir/f.htm"
                                  << "C:"
                                  << "C:";
        QTest::newRow("no scheme") << "www.a.org/x"
                                   << "www.a.org"
                                   << "a.org";
    }
    void hostAndDomain() {
        QFETCH(QString, address);
        QCOMPARE(ExtractHost(address), FETCHED(QString, host));
        QCOMPARE(ExtractDomain(address), FETCHED(QString, domain));
    }

    // A relative reference replaces the base's last segment and drops its query. A rooted
    // reference keeps only the base's scheme and host, and an absolute reference (http or file) is
    // returned as it is. An empty reference fails with an empty value. Traced for "parent": the
    // base directory is /x/y/, and each ".." climbs one level, giving /i.png.
    void combine_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("expected");
        QTest::newRow("relative") << "http://a.com/x/y.htm?q=1"
                                  << "z.png" << true << "http://a.com/x/z.png";
        QTest::newRow("rooted") << "http://a.com/x/y.htm"
                                << "/favicon.ico" << true << "http://a.com/favicon.ico";
        QTest::newRow("parent") << "http://a.com/x/y/z.htm"
                                << "../../i.png" << true << "http://a.com/i.png";
        QTest::newRow("absolute") << "http://a.com/"
                                  << "https://b.org/i" << true << "https://b.org/i";
        QTest::newRow("empty reference") << "http://a.com/"
                                         << "" << false << "";
        // The base is a Windows path rather than a web address, yet an absolute reference still
        // comes back unchanged.
        QTest::newRow("drive base, simple rules") << "C:\\dir\\page.htm"
                                                  << "http://x/y" << true << "http://x/y";
        QTest::newRow("file reference") << "http://a.com/"
                                        << "file:///tmp/x" << true << "file:///tmp/x";
    }
    // Both fields of UrlResult are compared, so a failed combination must also leave its value
    // empty.
    void combine() {
        QFETCH(QString, base);
        QFETCH(QString, reference);
        const UrlResult r = CombineURL(base, reference);
        QCOMPARE(r.ok, FETCHED(bool, ok));
        QCOMPARE(r.value, FETCHED(QString, expected));
    }

    // Resolving succeeds only against a web page. For a file page the result is ok false with an
    // empty value, and about:blank also fails.
    void resolveAgainstPage() {
        QCOMPARE(ResolveAgainstPage(QStringLiteral("http://a.com/p/q.htm"), QStringLiteral("/favicon.ico")).value,
                 QStringLiteral("http://a.com/favicon.ico"));
        const UrlResult fromFile = ResolveAgainstPage(QStringLiteral("file:///tmp/a.htm"), QStringLiteral("i.png"));
        QVERIFY(!fromFile.ok);
        QVERIFY(fromFile.value.isEmpty());
        QVERIFY(!ResolveAgainstPage(QStringLiteral("about:blank"), QStringLiteral("/x")).ok);
    }

    // The key includes its '=' and is matched without regard to case. The value runs to the next
    // '&'; '+' becomes a space and escapes are decoded. The decoded bytes are read as UTF-8 when
    // valid, and otherwise every byte, including a valid leading sequence, is read as Latin-1. A
    // missing key or an empty value gives ok false with an empty value.
    void queryParam_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "http://s/search?q=cats&x=1"
                               << "q=" << true << "cats";
        QTest::newRow("plus and escapes") << "http://s/?q=big+red%21"
                                          << "q=" << true << "big red!";
        QTest::newRow("utf-8 value") << "http://s/?q=gr%C3%BCn"
                                     << "q=" << true << QString::fromUtf8("gr\xC3\xBCn");
        QTest::newRow("latin-1 value") << "http://s/?q=gr%FCn"
                                       << "q=" << true << QString::fromLatin1("gr\xFCn");
        QTest::newRow("broken utf-8 at end keeps bytes") << "http://s/?q=%C3%BC%FC"
                                                         << "q=" << true << QString::fromLatin1("\xC3\xBC\xFC");
        QTest::newRow("key case") << "http://s/?Q=dogs"
                                  << "q=" << true << "dogs";
        // Traced: the search for "q=" first hits inside "faq=", so the value read is "yes", up to
        // the '&', rather than the real q parameter's "no".
        QTest::newRow("end of longer key") << "http://s/?faq=yes&q=no"
                                           << "q=" << true << "yes";
        QTest::newRow("missing") << "http://s/?a=1"
                                 << "q=" << false << "";
        QTest::newRow("empty value") << "http://s/?q=&a=1"
                                     << "q=" << false << "";
    }
    void queryParam() {
        QFETCH(QString, address);
        QFETCH(QString, key);
        const UrlResult r = GetQueryParam(address, key);
        QCOMPARE(r.ok, FETCHED(bool, ok));
        QCOMPARE(r.value, FETCHED(QString, expected));
    }

    // Placeholders are written as [%NAME%], with names matched without regard to case. SITE
    // becomes the host and DOMAIN the domain of the text. URL inserts the text unchanged. UTF8URL
    // and EncodeURL both insert it UTF-8 encoded under URLEncodeBytes rules, while UTF8 inserts it
    // raw. "%s" or "%S" is replaced by the text and other percent escapes are left alone. A
    // template with no placeholder gets the text appended.
    void expandTemplate_data() {
        QTest::addColumn<QString>("urlTemplate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString gruen = QString::fromUtf8("gr\xC3\xBCn & co");
        // Once [%SITE%] has been replaced, the [%URL%] in the same template is expected to survive
        // literally, so only one placeholder is filled per expansion.
        QTest::newRow("site before url") << "http://t/?s=[%SITE%]&u=[%URL%]"
                                         << "http://www.a.com/x"
                                         << "http://t/?s=www.a.com&u=[%URL%]";
        QTest::newRow("domain") << "http://t/[%domain%]/[%DOMAIN%]"
                                << "http://www.a.com/x"
                                << "http://t/a.com/a.com";
        QTest::newRow("url as is") << "http://t/?u=[%URL%]"
                                   << "a b"
                                   << "http://t/?u=a b";
        QTest::newRow("utf8url") << "http://t/?q=[%UTF8URL%]" << gruen << "http://t/?q=gr%C3%BCn+%26+co";
        QTest::newRow("encodeurl is utf-8 here") << "http://t/?q=[%EncodeURL%]" << gruen << "http://t/?q=gr%C3%BCn+%26+co";
        QTest::newRow("utf8 not encoded") << "http://t/?q=[%UTF8%]" << gruen << QStringLiteral("http://t/?q=") + gruen;
        // "%20" stays because only "%s" is a placeholder; existing escapes in the template are not
        // touched.
        QTest::newRow("format") << "http://t/?q=%s&x=%20"
                                << "abc"
                                << "http://t/?q=abc&x=%20";
        QTest::newRow("format capital") << "http://t/?q=%S"
                                        << "abc"
                                        << "http://t/?q=abc";
        QTest::newRow("no placeholder") << "http://t/?q="
                                        << "abc"
                                        << "http://t/?q=abc";
    }
    void expandTemplate() {
        QFETCH(QString, urlTemplate);
        QFETCH(QString, text);
        QCOMPARE(ExpandURLTemplate(urlTemplate, text), FETCHED(QString, expected));
    }

    // After trimming, the line must start with a dotted IPv4 address. The port comes either after
    // a colon or as the next word, and without a port the line is rejected. The rest of the line
    // is the name: in the list form with a type word only the part after the comma is kept, and a
    // trailing "whois" is dropped. When nothing is left, the name falls back to the address with
    // its port.
    void proxyLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::newRow("address with port") << "  10.0.0.1:3128 " << true << "10.0.0.1:3128"
                                           << "10.0.0.1:3128";
        QTest::newRow("no port, no space") << "10.0.0.1" << false << ""
                                           << "";
        QTest::newRow("http list") << "10.0.0.1:80 HTTP anonymous, Germany" << true << "10.0.0.1:80"
                                   << "Germany";
        QTest::newRow("port word") << "10.0.0.2 8080 Office proxy" << true << "10.0.0.2:8080"
                                   << "Office proxy";
        QTest::newRow("whois removed") << "10.0.0.3:81 Home whois" << true << "10.0.0.3:81"
                                       << "Home";
        QTest::newRow("name empty") << "10.0.0.4 8080" << true << "10.0.0.4:8080"
                                    << "10.0.0.4:8080";
        QTest::newRow("not an address") << "proxy.example.com 8080 x" << false << ""
                                        << "";
        QTest::newRow("empty") << "   " << false << ""
                               << "";
    }
    // Address and name are compared only for accepted lines, so the empty columns of rejecting
    // rows are never checked.
    void proxyLine() {
        QFETCH(QString, line);
        const ProxyLine p = ParseProxyLine(line);
        QCOMPARE(p.ok, FETCHED(bool, ok));
        if (p.ok) {
            QCOMPARE(p.address, FETCHED(QString, address));
            QCOMPARE(p.name, FETCHED(QString, name));
        }
    }

    // '*' matches any run of characters, including none, and '?' matches exactly one. Matching is
    // case-sensitive. Without a '*' the lengths must agree. The fixed parts between stars must
    // occur in order, and a fixed prefix and suffix may not share characters, so "ab*ba" needs at
    // least four characters. The pattern "*" matches empty text, while an empty pattern does not
    // match "x".
    void wildcard_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("ad segment") << "*/ad/*"
                                    << "http://x.com/ad/banner.gif" << true;
        QTest::newRow("ad not a segment") << "*/ad/*"
                                          << "http://x.com/add/banner.gif" << false;
        QTest::newRow("question between letters, four letters") << "a?b"
                                                                << "axxb" << false;
        QTest::newRow("question matches one") << "a?b"
                                              << "axb" << true;
        QTest::newRow("case exact") << "*.GIF"
                                    << "a.gif" << false;
        QTest::newRow("star matches none") << "a*b"
                                           << "ab" << true;
        QTest::newRow("prefix and suffix overlap") << "ab*ba"
                                                   << "aba" << false;
        QTest::newRow("parts in order") << "*a*b*"
                                        << "xbxa" << false;
        // Traced: 'a' is found at the start, 'b' after it, and the pattern's final 'c' must match
        // the text's last character, which it does, so taking each part at its first place still
        // succeeds.
        QTest::newRow("parts first place") << "*a*b*c"
                                           << "aabbcc" << true;
        QTest::newRow("only star") << "*"
                                   << "" << true;
        QTest::newRow("empty pattern") << ""
                                       << "x" << false;
        QTest::newRow("no star needs same length") << "abc"
                                                   << "abcd" << false;
    }
    void wildcard() {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QCOMPARE(WildcardMatch(pattern, text), FETCHED(bool, expected));
    }

    // Positions are 1-based, and 0 means not found. In "xxabxab" the first "ab" starts at index 2
    // counted from zero, which is reported as 3. The optional third argument is a 1-based start,
    // so starting from 4 finds the next "ab" at 6. PosCase skips the lower-case "ab" and finds
    // "AB" at 6, and LastPosNoCase reports the last occurrence.
    void positions() {
        QCOMPARE(PosNoCase(u"AB", u"xxabxab"), 3);
        QCOMPARE(PosNoCase(u"AB", u"xxabxab", 4), 6);
        QCOMPARE(PosNoCase(u"zz", u"xxabxab"), 0);
        QCOMPARE(PosCase(u"AB", u"xxabxAB"), 6);
        QCOMPARE(LastPosNoCase(u"ab", u"ABxab"), 4);
        QCOMPARE(PosNoCase(QString::fromLatin1("\xDC"), QString::fromLatin1("gr\xFCn")), 3);  // Western table
    }

    // UTF8Decode returns an empty string for input that is truncated or contains an invalid byte,
    // rather than partial text. The test also expects BytesToText to keep a lone byte-order mark
    // as text.
    void utf8Codec() {
        QCOMPARE(UTF8Encode(QString::fromUtf8("\xE2\x82\xAC")), QByteArray("\xE2\x82\xAC"));
        QCOMPARE(UTF8Decode(QByteArray("\xC3\xBC")), QString::fromUtf8("\xC3\xBC"));
        QVERIFY(UTF8Decode(QByteArray("a\xC3")).isEmpty());
        QVERIFY(UTF8Decode(QByteArray("a\xFF"
                                      "b"))
                    .isEmpty());
        // A leading byte-order mark is a character of the text, not dropped.
        QCOMPARE(UTF8Decode(QByteArray("\xEF\xBB\xBF"
                                       "a")),
                 QStringLiteral("\uFEFFa"));
        QCOMPARE(BytesToText(QByteArray("\xEF\xBB\xBF")), QStringLiteral("\uFEFF"));
    }

    // A sign and an exponent are accepted. Trailing letters after a comma and empty text are
    // rejected.
    void isNumber() {
        QVERIFY(IsNumber(u"3.5"));
        QVERIFY(IsNumber(u"-2e3"));
        QVERIFY(!IsNumber(u"3,5x"));
        QVERIFY(!IsNumber(u""));
    }

    // The .url file is written with CRLF line ends. The value read comes from the section whose
    // header matches "internetshortcut" without regard to case; the "URL" key in the other section
    // is ignored, and when the key repeats, the first value wins. A file that does not exist
    // yields an empty string.
    void internetShortcutAndLocalFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.url"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Other]\r\nURL=http://wrong/\r\n[internetshortcut]\r\nurl=http://right/\r\nURL=http://second/\r\n");
        f.close();
        QCOMPARE(ReadInternetShortcut(path), QStringLiteral("http://right/"));
        QVERIFY(ReadInternetShortcut(dir.filePath(QStringLiteral("none.url"))).isEmpty());

        // The URL is built with QUrl::fromLocalFile, so a successful conversion must reproduce
        // exactly the path that was written. A file URL to a missing file fails, and so does an
        // http URL.
        const UrlResult local = URLToLocalFile(QUrl::fromLocalFile(path).toString());
        QVERIFY(local.ok);
        QCOMPARE(local.value, path);
        QVERIFY(!URLToLocalFile(QStringLiteral("file:///no/such/file")).ok);
        QVERIFY(!URLToLocalFile(QStringLiteral("http://a/b")).ok);
        QVERIFY(IsAvailableOffline(QStringLiteral("file:///tmp/x")));
        QVERIFY(IsAvailableOffline(QStringLiteral("about:blank")));
        QVERIFY(!IsAvailableOffline(QStringLiteral("http://a/b")));  // nothing cached here
    }

    // For a web template, the home is scheme, host and port followed by "/". A template without an
    // address is cut just before its first placeholder.
    void searchTemplateHome_data() {
        QTest::addColumn<QString>("urlTemplate");
        QTest::addColumn<QString>("home");
        QTest::newRow("query") << "https://duckduckgo.com/?q=[%UTF8URL%]"
                               << "https://duckduckgo.com/";
        QTest::newRow("path and port") << "http://127.0.0.1:8123/find/search?q=%s"
                                       << "http://127.0.0.1:8123/";
        QTest::newRow("appended") << "https://www.mojeek.com/search?q="
                                  << "https://www.mojeek.com/";
        QTest::newRow("no address") << "search for [%URL%]"
                                    << "search for ";
    }
    void searchTemplateHome() {
        QFETCH(QString, urlTemplate);
        QFETCH(QString, home);
        QCOMPARE(SearchTemplateHome(urlTemplate), home);
    }

    // SearchFormOf turns a template into a form. The action is the address without its query or
    // fragment, and the field is the parameter whose whole value is the placeholder, or the empty
    // last parameter when the text is appended. The hidden entries are the other parameters,
    // decoded and in order. No form is returned when the text is in the path, appears twice, is
    // inside a larger value, or is a non-text placeholder. The same holds when there is no query
    // or the address is not a web address.
    void searchFormOfATemplate_data() {
        QTest::addColumn<QString>("urlTemplate");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("hidden");  // name=value pairs, decoded, joined by "&"
        QTest::newRow("one value") << "https://duckduckgo.com/?q=[%UTF8URL%]" << true << "https://duckduckgo.com/"
                                   << "q"
                                   << "";
        QTest::newRow("other values kept") << "https://e.test/s?lang=en&query=%s&safe=a%20b#top" << true << "https://e.test/s"
                                           << "query"
                                           << "lang=en&safe=a b";
        QTest::newRow("text appended") << "https://e.test/s?x=1&q=" << true << "https://e.test/s"
                                       << "q"
                                       << "x=1";
        QTest::newRow("placeholder in any case") << "https://e.test/s?Q=[%utf8url%]" << true << "https://e.test/s"
                                                 << "Q"
                                                 << "";
        QTest::newRow("text in the path") << "https://e.test/search/%s" << false << ""
                                          << ""
                                          << "";
        QTest::newRow("text twice") << "https://e.test/s?a=%s&b=%s" << false << ""
                                    << ""
                                    << "";
        QTest::newRow("text inside a value") << "https://e.test/s?q=site:x+[%UTF8URL%]" << false << ""
                                             << ""
                                             << "";
        QTest::newRow("domain placeholder") << "https://e.test/s?q=[%DOMAIN%]" << false << ""
                                            << ""
                                            << "";
        QTest::newRow("no query") << "https://e.test/s" << false << ""
                                  << ""
                                  << "";
        QTest::newRow("no web address") << "javascript:x?q=%s" << false << ""
                                        << ""
                                        << "";
    }
    // The hidden pairs are joined in the order the form holds them, so both order and decoding are
    // checked. A row that expects no form returns before the field checks.
    void searchFormOfATemplate() {
        QFETCH(QString, urlTemplate);
        QFETCH(bool, ok);
        QFETCH(QString, action);
        QFETCH(QString, field);
        QFETCH(QString, hidden);
        const auto form = SearchFormOf(urlTemplate);
        QCOMPARE(form.has_value(), ok);
        if (!form) return;
        QCOMPARE(form->action, action);
        QCOMPARE(form->field, field);
        QStringList pairs;
        for (const auto &[name, value] : form->hidden) pairs << name + QLatin1Char('=') + value;
        QCOMPARE(pairs.join(QLatin1Char('&')), hidden);
    }
};

ONDREL_TEST_MAIN(UrlFunctionsTest)
#include "tst_url_functions.moc"
