/*
 * Cleans feed content before it goes into a generated page. A small tokenizer splits markup into
 * text, start tags, end tags and skipped parts. SanitizeFeedHtml rebuilds the markup from an
 * allow-list of elements and attributes, dropping script, style, frames and the other listed
 * elements together with everything inside them. Attribute values are entity-decoded and then
 * escaped again, with href and src passed through SafeFeedUrl, which strips blanks as an address
 * parser would and keeps only ordinary schemes. The sanitizer tracks its own stack of open
 * elements so that every element it writes is closed, innermost first, by the end.
 */
#include "FeedSanitizer.h"

#include <QHash>
#include <QList>
#include <QSet>

namespace ondrel {

namespace {

// Start tags of kept elements that arrive while 64 elements are open are left out, though their
// content still passes as text.
constexpr int kMaxOpenElements = 64;

// Elements that are dropped together with everything inside them.
const QSet<QString> &droppedWithContent() {
    // Names that are also raw text are skipped by searching for their end tag; the others are
    // skipped by counting nested tags of the same name.
    static const QSet<QString> names = {
        QStringLiteral("script"),   QStringLiteral("style"),   QStringLiteral("iframe"),   QStringLiteral("frame"),
        QStringLiteral("frameset"), QStringLiteral("object"),  QStringLiteral("embed"),    QStringLiteral("applet"),
        QStringLiteral("noscript"), QStringLiteral("noembed"), QStringLiteral("noframes"), QStringLiteral("template"),
        QStringLiteral("textarea"), QStringLiteral("select"),  QStringLiteral("title"),    QStringLiteral("xmp"),
        QStringLiteral("svg"),      QStringLiteral("math"),    QStringLiteral("audio"),    QStringLiteral("video"),
        QStringLiteral("canvas"),   QStringLiteral("head"),    QStringLiteral("datalist"), QStringLiteral("portal"),
        QStringLiteral("listing"),  QStringLiteral("marquee"),
    };
    return names;
}

// Elements whose content the parser of a page takes as raw text up to their end tag.
bool isRawText(const QString &name) {
    // Inside these, a "<" does not start a tag, so skipElement searches for the end tag instead of
    // tokenizing. Every name here is also in droppedWithContent, so none of them is ever written.
    static const QSet<QString> names = {QStringLiteral("script"),   QStringLiteral("style"),    QStringLiteral("xmp"),
                                        QStringLiteral("iframe"),   QStringLiteral("noembed"),  QStringLiteral("noframes"),
                                        QStringLiteral("noscript"), QStringLiteral("textarea"), QStringLiteral("title")};
    return names.contains(name);
}

// The elements kept, with the attributes each may carry besides the common ones.
const QHash<QString, QSet<QString>> &keptElements() {
    // Built once on first use. A name mapped to an empty set may carry only the common attributes.
    static const QHash<QString, QSet<QString>> elements = [] {
        QHash<QString, QSet<QString>> e;
        for (const char *name :
             {"abbr", "acronym", "address", "b",   "big", "blockquote", "br",     "center", "cite", "code", "dd",   "del",
              "dfn",  "div",     "dl",      "dt",  "em",  "figcaption", "figure", "h1",     "h2",   "h3",   "h4",   "h5",
              "h6",   "hr",      "i",       "ins", "kbd", "mark",       "p",      "pre",    "q",    "s",    "samp", "small",
              "span", "strike",  "strong",  "sub", "sup", "tt",         "u",      "ul",     "var",  "wbr"})
            e.insert(QLatin1String(name), {});
        e.insert(QStringLiteral("a"), {QStringLiteral("href"), QStringLiteral("name")});
        e.insert(QStringLiteral("img"), {QStringLiteral("src"), QStringLiteral("alt"), QStringLiteral("border"),
                                         QStringLiteral("hspace"), QStringLiteral("vspace")});
        e.insert(QStringLiteral("font"), {QStringLiteral("color"), QStringLiteral("size"), QStringLiteral("face")});
        e.insert(QStringLiteral("ol"), {QStringLiteral("start"), QStringLiteral("type")});
        e.insert(QStringLiteral("li"), {QStringLiteral("value"), QStringLiteral("type")});
        e.insert(QStringLiteral("time"), {QStringLiteral("datetime")});
        e.insert(QStringLiteral("table"), {QStringLiteral("border"), QStringLiteral("cellpadding"), QStringLiteral("cellspacing"),
                                           QStringLiteral("bgcolor"), QStringLiteral("summary")});
        for (const char *name : {"td", "th"})
            e.insert(QLatin1String(name),
                     {QStringLiteral("colspan"), QStringLiteral("rowspan"), QStringLiteral("nowrap"), QStringLiteral("bgcolor")});
        // Table parts are written only while a table is open (see isTablePart in
        // SanitizeFeedHtml).
        for (const char *name : {"tr", "tbody", "thead", "tfoot", "caption"}) e.insert(QLatin1String(name), {});
        for (const char *name : {"col", "colgroup"}) e.insert(QLatin1String(name), {QStringLiteral("span")});
        return e;
    }();
    return elements;
}

const QSet<QString> &commonAttributes() {
    // Together with each element's own set, these form the whole allow-list, so style, class and
    // event attributes are never written.
    static const QSet<QString> names = {QStringLiteral("title"), QStringLiteral("lang"),   QStringLiteral("dir"),
                                        QStringLiteral("align"), QStringLiteral("valign"), QStringLiteral("width"),
                                        QStringLiteral("height")};
    return names;
}

// Void elements are written but never pushed on the open stack, so no end tag is produced for
// them.
bool isVoid(const QString &name) { return name == u"br" || name == u"hr" || name == u"img" || name == u"col" || name == u"wbr"; }

bool isTablePart(const QString &name) {
    return name == u"tr" || name == u"td" || name == u"th" || name == u"tbody" || name == u"thead" || name == u"tfoot" ||
           name == u"caption" || name == u"col" || name == u"colgroup";
}

bool isAsciiAlpha(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
// ASCII letters only; the blank set excludes vertical tab.
bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

struct Attribute {
    QString name;
    QString value;  // as written, character references not decoded
};

struct Token {
    // End doubles as the result of a tag cut off by the end of input, which stops every loop over
    // the tokens. text views the tokenizer's input and is valid only while that string lives.
    enum Kind { Text, StartTag, EndTag, Skip, End } kind = End;
    QStringView text;  // Text
    QString name;      // tags, lower case
    QList<Attribute> attributes;
};

// Splits markup into text and tags the way a lenient page parser does; comments, doctypes and
// processing instructions come out as Skip. An unfinished tag ends the input.
class Tokenizer {
public:
    // The tokenizer keeps a reference, so the input must outlive it and every Token text taken
    // from it.
    explicit Tokenizer(const QString &input) : m_in(input) {}

    // Text runs to the next "<". "<!", "<?" and "</" followed by a non-letter are skipped to the
    // next ">". "</x" and "<x" begin end and start tags, and any other "<" is one-character text.
    // Example: "a < b" gives the texts "a ", "<" and " b".
    Token next() {
        Token t;
        const qsizetype n = m_in.size();
        if (m_pos >= n) return t;
        if (m_in.at(m_pos) != u'<') {
            qsizetype lt = m_in.indexOf(u'<', m_pos);
            if (lt < 0) lt = n;
            t.kind = Token::Text;
            t.text = QStringView(m_in).mid(m_pos, lt - m_pos);
            m_pos = lt;
            return t;
        }
        // Comments are checked first so "<!--" is not taken for a "<!" skip that would stop at the
        // first ">" inside the comment; an unclosed comment consumes the rest.
        if (m_in.mid(m_pos, 4) == u"<!--") {
            const qsizetype end = m_in.indexOf(QLatin1String("-->"), m_pos + 4);
            m_pos = end < 0 ? n : end + 3;
            t.kind = Token::Skip;
            return t;
        }
        const QChar second = m_pos + 1 < n ? m_in.at(m_pos + 1) : QChar();
        if (second == u'!' || second == u'?' || (second == u'/' && m_pos + 2 < n && !isAsciiAlpha(m_in.at(m_pos + 2)))) {
            const qsizetype end = m_in.indexOf(u'>', m_pos);
            m_pos = end < 0 ? n : end + 1;
            t.kind = Token::Skip;
            return t;
        }
        if (second == u'/') return endTag();
        if (isAsciiAlpha(second)) return startTag();
        // A lone "<" is text.
        t.kind = Token::Text;
        t.text = QStringView(m_in).mid(m_pos, 1);
        ++m_pos;
        return t;
    }

    // Moves past the end tag of a raw-text element; false when there is none.
    bool skipRawText(const QString &name) {
        const QString closing = QStringLiteral("</") + name;
        qsizetype from = m_pos;
        while (true) {
            // The match ignores case but must end the name: "</scripts" does not end a script,
            // while "</script>", "</script " and "</script" at the very end do. With no match the
            // rest of the input is consumed.
            const qsizetype at = m_in.indexOf(closing, from, Qt::CaseInsensitive);
            if (at < 0) {
                m_pos = m_in.size();
                return false;
            }
            const qsizetype after = at + closing.size();
            if (after >= m_in.size() || isSpace(m_in.at(after)) || m_in.at(after) == u'/' || m_in.at(after) == u'>') {
                const qsizetype end = m_in.indexOf(u'>', after);
                m_pos = end < 0 ? m_in.size() : end + 1;
                return true;
            }
            from = after;
        }
    }

private:
    QString readName() {
        const qsizetype start = m_pos;
        while (m_pos < m_in.size() && !isSpace(m_in.at(m_pos)) && m_in.at(m_pos) != u'/' && m_in.at(m_pos) != u'>') ++m_pos;
        return m_in.mid(start, m_pos - start).toLower();
    }

    Token endTag() {
        Token t;
        // Anything between the name and ">" is ignored; without a ">" the token is End, which
        // stops the caller's loop.
        m_pos += 2;
        t.name = readName();
        const qsizetype end = m_in.indexOf(u'>', m_pos);
        m_pos = end < 0 ? m_in.size() : end + 1;
        t.kind = end < 0 ? Token::End : Token::EndTag;
        return t;
    }

    Token startTag() {
        Token t;
        const qsizetype n = m_in.size();
        // A tag cut off by the end of input, including inside an unclosed quote, returns a default
        // Token of kind End, so a partial tag is never written. Slashes between attributes are
        // skipped like blanks, so "<br/>" is an ordinary start tag.
        ++m_pos;
        t.name = readName();
        while (true) {
            while (m_pos < n && (isSpace(m_in.at(m_pos)) || m_in.at(m_pos) == u'/')) ++m_pos;
            if (m_pos >= n) return {};  // unfinished tag: nothing more
            if (m_in.at(m_pos) == u'>') {
                ++m_pos;
                t.kind = Token::StartTag;
                return t;
            }
            Attribute a;
            const qsizetype start = m_pos;
            ++m_pos;  // the first character belongs to the name, even "="
            while (m_pos < n && !isSpace(m_in.at(m_pos)) && m_in.at(m_pos) != u'/' && m_in.at(m_pos) != u'>' &&
                   m_in.at(m_pos) != u'=')
                ++m_pos;
            a.name = m_in.mid(start, m_pos - start).toLower();
            while (m_pos < n && isSpace(m_in.at(m_pos))) ++m_pos;
            // An attribute without "=" keeps an empty value.
            if (m_pos < n && m_in.at(m_pos) == u'=') {
                ++m_pos;
                while (m_pos < n && isSpace(m_in.at(m_pos))) ++m_pos;
                if (m_pos >= n) return {};
                const QChar quote = m_in.at(m_pos);
                if (quote == u'"' || quote == u'\'') {
                    const qsizetype close = m_in.indexOf(quote, m_pos + 1);
                    if (close < 0) return {};
                    a.value = m_in.mid(m_pos + 1, close - m_pos - 1);
                    m_pos = close + 1;
                } else {
                    // Unquoted values run to a blank or ">", so "/" belongs to them: src=a/b/>
                    // keeps "a/b/".
                    const qsizetype vstart = m_pos;
                    while (m_pos < n && !isSpace(m_in.at(m_pos)) && m_in.at(m_pos) != u'>') ++m_pos;
                    a.value = m_in.mid(vstart, m_pos - vstart);
                }
            }
            // At most 64 attributes are kept per tag; the rest are still read so the tag's end is
            // found.
            if (t.attributes.size() < 64) t.attributes.append(a);
        }
    }

    const QString &m_in;
    qsizetype m_pos = 0;
};

// Moves past the content and end tag of an element dropped with its content.
void skipElement(Tokenizer &tokens, const QString &name) {
    if (isRawText(name)) {
        tokens.skipRawText(name);
        return;
    }
    // Counts nested start tags of the same name, so <svg><svg></svg></svg> needs both end tags.
    // Raw-text elements met inside are skipped whole, so their content cannot close anything. If
    // the end never comes, the rest of the input is consumed.
    int depth = 1;
    for (Token t = tokens.next(); t.kind != Token::End; t = tokens.next()) {
        if (t.kind == Token::StartTag && t.name == name) ++depth;
        else if (t.kind == Token::StartTag && isRawText(t.name)) tokens.skipRawText(t.name);
        else if (t.kind == Token::EndTag && t.name == name && --depth == 0) return;
    }
}

QString startTagOf(const Token &t) {
    // The element's own attributes, or an empty set for elements with only common ones.
    const QSet<QString> &own = keptElements().value(t.name);
    QString out = QLatin1Char('<') + t.name;
    QSet<QString> seen;
    for (const Attribute &a : t.attributes) {
        // Only the first occurrence of an allowed attribute is written.
        if (seen.contains(a.name) || (!own.contains(a.name) && !commonAttributes().contains(a.name))) continue;
        seen.insert(a.name);
        // Values are decoded before checking and escaping, so a scheme spelled with character
        // references is judged as decoded, and &quot; in the source comes out as &quot; again.
        const QString value = DecodeHtmlEntities(a.value);
        QString written;
        if (a.name == u"href") written = SafeFeedUrl(value, FeedUrlUse::Link);
        else if (a.name == u"src") written = SafeFeedUrl(value, FeedUrlUse::Image);
        else written = EscapeFeedText(value);
        // An href or src that fails its check is left out rather than written empty.
        if ((a.name == u"href" || a.name == u"src") && written.isEmpty()) continue;
        out += QLatin1Char(' ') + a.name + QStringLiteral("=\"") + written + QLatin1Char('"');
    }
    return out + QLatin1Char('>');
}

uint namedEntity(QStringView name) {
    // A small set of named references. Lookup is case-sensitive, and an unknown name gives 0,
    // which the caller treats as no reference, leaving the "&" as text.
    static const QHash<QString, uint> table = {
        {QStringLiteral("amp"), '&'},      {QStringLiteral("lt"), '<'},        {QStringLiteral("gt"), '>'},
        {QStringLiteral("quot"), '"'},     {QStringLiteral("apos"), '\''},     {QStringLiteral("nbsp"), 0xA0},
        {QStringLiteral("colon"), ':'},    {QStringLiteral("Tab"), '\t'},      {QStringLiteral("NewLine"), '\n'},
        {QStringLiteral("sol"), '/'},      {QStringLiteral("lpar"), '('},      {QStringLiteral("rpar"), ')'},
        {QStringLiteral("period"), '.'},   {QStringLiteral("comma"), ','},     {QStringLiteral("excl"), '!'},
        {QStringLiteral("quest"), '?'},    {QStringLiteral("num"), '#'},       {QStringLiteral("semi"), ';'},
        {QStringLiteral("equals"), '='},   {QStringLiteral("copy"), 0xA9},     {QStringLiteral("reg"), 0xAE},
        {QStringLiteral("trade"), 0x2122}, {QStringLiteral("hellip"), 0x2026}, {QStringLiteral("mdash"), 0x2014},
        {QStringLiteral("ndash"), 0x2013}, {QStringLiteral("lsquo"), 0x2018},  {QStringLiteral("rsquo"), 0x2019},
        {QStringLiteral("ldquo"), 0x201C}, {QStringLiteral("rdquo"), 0x201D},  {QStringLiteral("laquo"), 0xAB},
        {QStringLiteral("raquo"), 0xBB},   {QStringLiteral("deg"), 0xB0},      {QStringLiteral("middot"), 0xB7},
        {QStringLiteral("bull"), 0x2022},  {QStringLiteral("euro"), 0x20AC},   {QStringLiteral("pound"), 0xA3},
        {QStringLiteral("yen"), 0xA5},     {QStringLiteral("cent"), 0xA2},     {QStringLiteral("sect"), 0xA7},
        {QStringLiteral("para"), 0xB6},    {QStringLiteral("times"), 0xD7},    {QStringLiteral("divide"), 0xF7},
        {QStringLiteral("shy"), 0xAD},
    };
    return table.value(name.toString(), 0);
}

void appendCodePoint(QString &out, uint code) {
    // Zero, surrogates and values past the Unicode range become U+FFFD, e.g. both &#0; and
    // &#x110000;.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    const char32_t c = code;
    // A reference to a control character gives what the character itself would: nothing.
    out += CleanFeedText(QString::fromUcs4(&c, 1));
}

}  // namespace

// Keeps tab, CR, LF, paired surrogates and every character from U+0020 up except DEL and U+0080 to
// U+009F. Lone surrogates and U+FFFE/U+FFFF become U+FFFD, and other controls are dropped.
QString CleanFeedText(QStringView text) {
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out += text.at(i);
            out += text.at(++i);
        } else if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
            out += QChar(QChar::ReplacementCharacter);
        } else if ((c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) || c == u'\t' || c == u'\n' || c == u'\r') {
            out += QChar(c);
        }
    }
    return out;
}

// All five markup characters are escaped, the single quote as a numeric reference, so the result
// fits both element text and attributes in either quote. Example: Tom & "Jerry" gives Tom &amp;
// &quot;Jerry&quot;.
QString EscapeFeedText(const QString &text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString DecodeHtmlEntities(QStringView text) {
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // A lone "&" at the very end is kept as is.
        if (c != u'&' || i + 1 >= n) {
            out += c;
            continue;
        }
        qsizetype j = i + 1;
        if (text.at(j) == u'#') {
            // Numeric references are decimal, or hex after "x" or "X"; the closing ";" is optional
            // and consumed when present.
            const bool hex = j + 1 < n && (text.at(j + 1) == u'x' || text.at(j + 1) == u'X');
            j += hex ? 2 : 1;
            const qsizetype digitsStart = j;
            quint64 code = 0;
            while (j < n) {
                int digit = -1;
                const char16_t u = text.at(j).unicode();
                if (u >= '0' && u <= '9') digit = u - '0';
                else if (hex && u >= 'a' && u <= 'f') digit = u - 'a' + 10;
                else if (hex && u >= 'A' && u <= 'F') digit = u - 'A' + 10;
                if (digit < 0) break;
                // Clamping at 0x110000 stops long digit runs from overflowing, and the clamped
                // value later becomes U+FFFD: &#99999999999; gives U+FFFD.
                code = qMin<quint64>(code * (hex ? 16 : 10) + digit, 0x110000);
                ++j;
            }
            // "&#;" or "&#x" without digits keeps the "&", and the rest follows as ordinary text.
            if (j == digitsStart) {
                out += c;
                continue;
            }
            appendCodePoint(out, uint(code));
            // i is left on the ";" or the last digit, so the loop's ++i resumes right after the
            // reference.
            i = (j < n && text.at(j) == u';') ? j : j - 1;
            continue;
        }
        while (j < n && j - i <= 10 && (isAsciiAlpha(text.at(j)) || text.at(j).isDigit())) ++j;
        const uint code = j > i + 1 ? namedEntity(text.mid(i + 1, j - i - 1)) : 0;
        if (code == 0) {
            out += c;
            continue;
        }
        appendCodePoint(out, code);
        i = (j < n && text.at(j) == u';') ? j : j - 1;
    }
    return out;
}

QString SafeFeedUrl(const QString &url, FeedUrlUse use) {
    // The same clean-up an address parser does: outer blanks and controls go, tabs and line
    // breaks inside go, so what is checked here is what the page would follow.
    QString cleaned;
    cleaned.reserve(url.size());
    for (const QChar c : url)
        if (c != u'\t' && c != u'\n' && c != u'\r') cleaned += c;
    // Every character up to U+0020 is trimmed from both ends, controls included.
    qsizetype start = 0, end = cleaned.size();
    while (start < end && cleaned.at(start).unicode() <= 0x20) ++start;
    while (end > start && cleaned.at(end - 1).unicode() <= 0x20) --end;
    cleaned = cleaned.mid(start, end - start);
    // Blank input, or input of only blanks and controls, gives an empty result, which callers take
    // as no address.
    if (cleaned.isEmpty()) return {};

    qsizetype colon = -1;
    // The scheme is whatever comes before the first ":" met ahead of any "/", "\", "?" or "#".
    // Without one the address is relative and passes: "page.html?a=b:c" has no scheme, while
    // "data:x" has the scheme data and is refused.
    for (qsizetype i = 0; i < cleaned.size(); ++i) {
        const QChar c = cleaned.at(i);
        if (c == u':') {
            colon = i;
            break;
        }
        if (c == u'/' || c == u'\\' || c == u'?' || c == u'#') break;
    }
    if (colon >= 0) {
        const QString scheme = cleaned.left(colon).toLower();
        // Images allow only http and https; links also allow ftp, mailto and news. The scheme is
        // compared in lower case.
        const bool allowed = use == FeedUrlUse::Image ? (scheme == u"http" || scheme == u"https")
                                                      : (scheme == u"http" || scheme == u"https" || scheme == u"ftp" ||
                                                         scheme == u"mailto" || scheme == u"news");
        if (!allowed) return {};
    }
    // The result is escaped for use inside a double-quoted attribute.
    return EscapeFeedText(cleaned);
}

QString SanitizeFeedHtml(const QString &html) {
    QString out;
    out.reserve(html.size());
    QList<QString> open;
    // Each token is read once; the stack holds the open non-void elements written so far.
    Tokenizer tokens(html);
    for (Token t = tokens.next(); t.kind != Token::End; t = tokens.next()) {
        // Everything after a plaintext element would be shown as text: it is dropped.
        if (t.kind == Token::StartTag && t.name == u"plaintext") break;
        switch (t.kind) {
        // Text holds no markup; a lone "<" comes as a text of its own and is escaped.
        case Token::Text:
            out += t.text == u"<" ? QStringLiteral("&lt;") : t.text.toString();
            break;
        case Token::StartTag: {
            if (droppedWithContent().contains(t.name)) {
                skipElement(tokens, t.name);
                break;
            }
            // Elements that are not kept lose only their tags; their content still passes as text.
            if (!keptElements().contains(t.name) || open.size() >= kMaxOpenElements) break;
            // Table parts outside an open table are dropped, tags only.
            if (isTablePart(t.name) && !open.contains(QStringLiteral("table"))) break;
            out += startTagOf(t);
            if (!isVoid(t.name)) open.append(t.name);
            break;
        }
        case Token::EndTag: {
            // An end tag closes the most recent open element of its name together with everything
            // opened after it: <b><i>x</b> gives <b><i>x</i></b>. End tags with no open match are
            // dropped.
            const qsizetype at = open.lastIndexOf(t.name);
            if (at < 0) break;
            while (open.size() > at) out += QStringLiteral("</") + open.takeLast() + QLatin1Char('>');
            break;
        }
        case Token::Skip:
        case Token::End:
            break;
        }
    }
    while (!open.isEmpty()) out += QStringLiteral("</") + open.takeLast() + QLatin1Char('>');
    return out;
}

// Text runs are entity-decoded and concatenated, every tag is dropped, and listed elements go with
// their content. Nothing replaces a tag, so a<br>b gives "ab".
QString FeedHtmlToText(const QString &html) {
    QString text;
    Tokenizer tokens(html);
    for (Token t = tokens.next(); t.kind != Token::End; t = tokens.next()) {
        if (t.kind == Token::Text) text += DecodeHtmlEntities(t.text);
        else if (t.kind == Token::StartTag && droppedWithContent().contains(t.name)) skipElement(tokens, t.name);
    }
    return text;
}

}  // namespace ondrel
