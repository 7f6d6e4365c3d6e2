// The feed reader on outside documents: the parser and the page generator together, on the
// bytes (decoded by their XML declaration) and on the same input taken as text. Every page that
// comes out must be inert: only the page's own elements and the kept formatting elements, no
// handler attributes, and no address with a scheme that runs or embeds content.

#include "FuzzSupport.h"
#include "feeds/RssParser.h"

#include <QRegularExpression>
#include <QSet>

using namespace ondrel;

namespace {

const QSet<QString> &allowedTags() {
    static const QSet<QString> tags = [] {
        QSet<QString> t;
        for (const char *name :
             {"html",       "head",    "title", "body",     "table",  "tr",   "td",     "th",      "tbody",   "thead",
              "tfoot",      "caption", "col",   "colgroup", "a",      "img",  "p",      "br",      "hr",      "b",
              "i",          "u",       "s",     "em",       "strong", "font", "abbr",   "acronym", "address", "big",
              "blockquote", "center",  "cite",  "code",     "dd",     "del",  "dfn",    "div",     "dl",      "dt",
              "figcaption", "figure",  "h1",    "h2",       "h3",     "h4",   "h5",     "h6",      "ins",     "kbd",
              "mark",       "pre",     "q",     "samp",     "small",  "span", "strike", "sub",     "sup",     "tt",
              "ul",         "ol",      "li",    "var",      "wbr",    "time"})
            t.insert(QLatin1String(name));
        return t;
    }();
    return tags;
}

// Well-formed text is what the checks below can read: a lone surrogate or a control character
// would let a pattern match stop short, or the engine's parser read the page otherwise.
void requireCleanText(const QString &page) {
    for (qsizetype i = 0; i < page.size(); ++i) {
        const char16_t c = page.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < page.size() && QChar::isLowSurrogate(page.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        fuzz::require(!QChar::isSurrogate(c), "no unpaired surrogates");
        fuzz::require(c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r', "no control characters");
    }
}

void requireInert(const QString &page) {
    requireCleanText(page);
    static const QRegularExpression tag(QStringLiteral("<(/?)([^\\s>/]*)([^>]*)>"));
    static const QRegularExpression attribute(QStringLiteral("\\s([^\\s=]+)(?:=(\"[^\"]*\"|[^\\s\"]+))?"));
    static const QRegularExpression badScheme(QStringLiteral("^\"?\\s*(javascript|vbscript|data|file):"),
                                              QRegularExpression::CaseInsensitiveOption);
    qsizetype tags = 0;
    for (auto it = tag.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ++tags;
        fuzz::require(allowedTags().contains(m.captured(2).toLower()), "only page and formatting elements");
        for (auto a = attribute.globalMatch(m.captured(3)); a.hasNext();) {
            const QRegularExpressionMatch am = a.next();
            const QString name = am.captured(1).toLower();
            fuzz::require(!name.startsWith(QLatin1String("on")), "no handler attributes");
            if (name == u"href" || name == u"src")
                fuzz::require(!badScheme.match(am.captured(2)).hasMatch(), "no active addresses");
        }
    }
    // Every other angle bracket is escaped text.
    fuzz::require(page.count(QLatin1Char('<')) == tags, "no stray markup");
}

void check(TRSSParser &parser, bool loaded) {
    QString page;
    const bool made = loaded && parser.MakePage(page);
    fuzz::require(!loaded || made, "a parsed feed makes a page");
    if (made) requireInert(page);
    for (int i = -1; i <= parser.ItemCount(); ++i)
        fuzz::require(parser.Item(i).has_value() == (i >= 0 && i < parser.ItemCount()), "items by index");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    TRSSParser fromBytes;
    check(fromBytes, fromBytes.LoadBytes(bytes));
    TRSSParser fromText;
    check(fromText, fromText.Load(QString::fromUtf8(bytes), TRSSParser::LoadText));
    QString page;
    const bool generated = GenerateFeedPage(QString::fromUtf8(bytes), TRSSParser::LoadText, page);
    fuzz::require(generated != page.isEmpty(), "a page exactly when converted");
    return 0;
}
