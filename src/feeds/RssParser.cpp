/*
 * Reads RSS, RDF and Atom documents, given as text, bytes or a local file, into a feed head and a
 * list of items. The declared encoding is checked first. FeedScan then walks the XML once and
 * collects into Records the first wanted child elements of the channel, its image, each item, and
 * Atom's feed and entries. parse picks the feed kind from the root name and maps those records to
 * TRSSHead and TRSSFeedItem values. GenerateFeedPage turns a successful parse into a page through
 * MakeFeedPage, while a document carrying a stylesheet instruction gets the stylesheet kind and
 * yields no page.
 */
#include "RssParser.h"

#include "FeedSanitizer.h"
#include "platform/RegularFile.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>

#include <deque>
#include <vector>

namespace ondrel {

namespace {

// How a value's text is read: as text, or (Atom's xhtml constructs) as the markup inside it.
enum class TextType { Text, Html, Xhtml };

// The first child element of each wanted name inside one element: its text content, and for
// Atom the type of a text construct and the attributes that carry values.
struct Record {
    // Name to collected text. A key is inserted empty as soon as its capture starts, so a later
    // element of the same name is skipped and the first one wins.
    QHash<QString, QString> texts;
    // How each captured value is read later: RSS values are always Html, Atom values follow their
    // type attribute.
    QHash<QString, TextType> types;
    QString alternateLink;    // Atom: the first link with rel alternate (or none)
    QString categoryTerm;     // Atom: the first category's term
    bool authorSeen = false;  // Atom: the first author's name is read

    bool has(const QString &name) const { return texts.contains(name); }
    QString value(const QString &name) const { return texts.value(name); }
    // The first non-empty value of the names, in order.
    QString first(std::initializer_list<const char *> names) const {
        for (const char *name : names) {
            const QString v = texts.value(QLatin1String(name));
            if (!v.isEmpty()) return v;
        }
        return {};
    }
};

// An element whose text content is being collected.
struct Capture {
    // The depth after the element's own start has been counted; endElement closes the capture when
    // it sees this depth again.
    int depth;  // of the element
    // Points into a Record owned by FeedScan, whose item lists are deques so that the pointer
    // survives later appends.
    Record *record;
    QString name;
    bool markup;  // collect the markup of the content (Atom xhtml)
    QString text;
};

QString attributeText(const QXmlStreamAttributes &attributes, const char *name) {
    // Attribute values are cleaned and trimmed like element text before they reach a record.
    return CleanFeedText(attributes.value(QLatin1String(name))).trimmed();
}

// Encodings a feed may declare: those that write "<", "&" and quotes as the ASCII bytes. The
// rest (UTF-7 and its kin, EBCDIC code pages, anything unknown) can carry markup in a form
// another reader decodes differently, and no real feed needs them: such a feed is refused.
bool isAcceptedEncoding(const QString &name) {
    static const QRegularExpression accepted(
        QStringLiteral("^(utf-?8|utf-?16(le|be)?|utf-?32(le|be)?|(us-)?ascii|iso-?8859-\\d{1,2}|latin-?\\d|"
                       "windows-(125\\d|874|31j)|cp125\\d|koi8-[ru]|shift[_-]jis|sjis|euc-(jp|kr|cn)|gb2312|gbk|"
                       "gb18030|big5(-hkscs)?|iso-2022-(jp|kr|cn)|tis-620|macintosh)$"),
        QRegularExpression::CaseInsensitiveOption);
    // Matching is case-insensitive on the trimmed name over the whole text: "UTF-8" and
    // "Windows-1252" pass, while "utf-7" or an unknown name fails.
    return accepted.match(name.trimmed()).hasMatch();
}

// The encoding the XML declaration at the start names; empty when it names none.
QString declaredEncoding(QStringView start) {
    static const QRegularExpression declaration(
        QStringLiteral("^\\x{FEFF}?\\s*<\\?xml\\s[^?>]*?\\bencoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    // Only the first 512 characters are searched, and the declaration must open the document,
    // after an optional byte-order mark and whitespace.
    return declaration.match(start.left(512)).captured(1);
}

bool hasAcceptedEncoding(const QString &text) {
    const QString name = declaredEncoding(text);
    // A document that declares no encoding passes, and the reader's own detection applies.
    return name.isEmpty() || isAcceptedEncoding(name);
}

bool hasAcceptedEncoding(const QByteArray &bytes) {
    // A byte-order mark or zero bytes at the start fix a UTF-16 or UTF-32 reading whatever the
    // declaration says; otherwise the declaration is read in ASCII.
    QByteArrayView start = QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 512));
    // A UTF-8 byte-order mark is skipped so that the declaration after it is still found.
    if (start.startsWith("\xEF\xBB\xBF")) start = start.sliced(3);
    // For example, a UTF-16LE document without a mark starts "<\0?\0", and the zero byte in its
    // first four bytes accepts it without reading the declaration.
    if (start.startsWith("\xFE\xFF") || start.startsWith("\xFF\xFE") ||
        start.first(std::min<qsizetype>(start.size(), 4)).contains('\0'))
        return true;
    // Latin-1 maps each byte to one character, so the ASCII declaration reads correctly whatever
    // the real encoding is.
    const QString name = declaredEncoding(QString::fromLatin1(start));
    return name.isEmpty() || isAcceptedEncoding(name);
}

FeedKind kindOfRoot(const QString &name) {
    // Root names are compared case-insensitively, so "RSS" counts as RSS and "RDF:RDF" as RDF.
    if (name.compare(QLatin1String("rdf:rdf"), Qt::CaseInsensitive) == 0) return FeedKind::Rdf;
    if (name.compare(QLatin1String("rss"), Qt::CaseInsensitive) == 0) return FeedKind::Rss;
    if (name.compare(QLatin1String("feed"), Qt::CaseInsensitive) == 0) return FeedKind::Atom;
    return FeedKind::Unknown;
}

TextType textTypeOf(const QXmlStreamAttributes &attributes) {
    // A missing type attribute gives Text, the reading used when no type is named.
    const QStringView type = attributes.value(QLatin1String("type"));
    if (type.compare(QLatin1String("xhtml"), Qt::CaseInsensitive) == 0) return TextType::Xhtml;
    if (type.compare(QLatin1String("html"), Qt::CaseInsensitive) == 0 ||
        type.compare(QLatin1String("text/html"), Qt::CaseInsensitive) == 0)
        return TextType::Html;
    return TextType::Text;
}

bool isAlternate(const QXmlStreamAttributes &attributes) {
    // The rel comparison is trimmed but case-sensitive; a link with no rel counts as alternate.
    return !attributes.hasAttribute(QLatin1String("rel")) ||
           attributes.value(QLatin1String("rel")).trimmed() == QLatin1String("alternate");
}

// Names are matched with their prefixes as written, because run turns namespace processing off.
const QStringList kChannelNames = {
    QStringLiteral("language"),      QStringLiteral("dc:language"), QStringLiteral("copyright"), QStringLiteral("managingEditor"),
    QStringLiteral("webMaster"),     QStringLiteral("description"), QStringLiteral("pubDate"),   QStringLiteral("dc:date"),
    QStringLiteral("lastBuildDate"), QStringLiteral("docs"),        QStringLiteral("title"),     QStringLiteral("link")};
const QStringList kImageNames = {QStringLiteral("url"), QStringLiteral("title"), QStringLiteral("link"), QStringLiteral("width"),
                                 QStringLiteral("height")};
const QStringList kItemNames = {QStringLiteral("title"),           QStringLiteral("link"),
                                QStringLiteral("pubDate"),         QStringLiteral("dc:date"),
                                QStringLiteral("jf:creationDate"), QStringLiteral("description"),
                                QStringLiteral("comments"),        QStringLiteral("author"),
                                QStringLiteral("jf:author"),       QStringLiteral("dc:creator"),
                                QStringLiteral("category"),        QStringLiteral("content:encoded"),
                                QStringLiteral("dc:subject")};
const QStringList kAtomFeedNames = {QStringLiteral("title"),  QStringLiteral("subtitle"), QStringLiteral("updated"),
                                    QStringLiteral("rights"), QStringLiteral("logo"),     QStringLiteral("icon")};
const QStringList kAtomEntryNames = {QStringLiteral("title"), QStringLiteral("updated"), QStringLiteral("published"),
                                     QStringLiteral("summary"), QStringLiteral("content")};

// One pass over the document that keeps what the parse needs: the root's name, its first child,
// the channel, its image, the items under the channel and under the root, and Atom's entries.
// Nothing is built as a tree, so deep nesting costs no stack.
class FeedScan {
public:
    QString rootName;
    bool firstChildIsChannel = false;
    bool styleSheet = false;
    QString rootLanguage;
    Record channel;  // the channel of RSS and RDF, the feed element of Atom
    Record image;
    std::deque<Record> channelItems;
    std::deque<Record> rootItems;  // RSS and RDF items under the root, Atom entries

    bool run(QXmlStreamReader &r) {
        // Without namespace processing qualified names keep their prefixes, so "dc:date" and
        // "content:encoded" match the name lists directly.
        r.setNamespaceProcessing(false);
        while (!r.atEnd()) {
            switch (r.readNext()) {
            case QXmlStreamReader::StartElement:
                startElement(r);
                break;
            case QXmlStreamReader::EndElement:
                endElement(r);
                break;
            case QXmlStreamReader::Characters:
                characters(r);
                break;
            case QXmlStreamReader::Comment:
                otherNode();
                break;
            case QXmlStreamReader::ProcessingInstruction:
                if (r.processingInstructionTarget() == QLatin1String("xml-stylesheet")) styleSheet = true;
                otherNode();
                break;
            case QXmlStreamReader::EntityReference:
                otherNode();
                break;
            default:
                break;
            }
        }
        // A malformed document fails as a whole, even when many items were already collected; so
        // does input without a root element.
        return !r.hasError() && !rootName.isEmpty();
    }

private:
    void otherNode() {
        // A comment, processing instruction or entity reference directly under the root counts as
        // its first child, so a channel after it no longer makes firstChildIsChannel true.
        if (m_depth == 1) m_firstChildSeen = true;
    }

    void characters(const QXmlStreamReader &r) {
        if (m_depth == 1 && !r.isWhitespace()) m_firstChildSeen = true;
        if (m_captures.empty()) return;
        const QString text = CleanFeedText(r.text());
        // Text goes to every open capture, so a value holds all the text inside its element. In
        // markup captures it is escaped so that it stays text when the collected markup is read
        // again.
        for (Capture &c : m_captures) c.text += c.markup ? EscapeFeedText(text) : text;
    }

    void capture(Record &record, const QString &name, const QStringList &wanted, const QXmlStreamAttributes &attributes,
                 bool atom) {
        // Only wanted names are captured, and only the first element of each name per record.
        if (!wanted.contains(name) || record.has(name)) return;
        record.texts.insert(name, QString());
        // Non-Atom values are taken as Html, so RSS descriptions keep their markup as text.
        const TextType type = atom ? textTypeOf(attributes) : TextType::Html;
        record.types.insert(name, type);
        m_captures.push_back({m_depth, &record, name, type == TextType::Xhtml, QString()});
    }

    void startElement(const QXmlStreamReader &r) {
        const QString name = r.qualifiedName().toString();
        const QXmlStreamAttributes attributes = r.attributes();
        for (Capture &c : m_captures) {
            // Markup captures rebuild each nested start tag with its attributes cleaned and
            // escaped, so Atom xhtml content ends up as markup text.
            if (!c.markup) continue;
            c.text += QLatin1Char('<') + name;
            for (const QXmlStreamAttribute &a : attributes)
                c.text += QLatin1Char(' ') + a.qualifiedName().toString() + QStringLiteral("=\"") +
                          EscapeFeedText(CleanFeedText(a.value())) + QLatin1Char('"');
            c.text += QLatin1Char('>');
        }
        ++m_depth;
        // The root only fixes the feed kind and the language; it is never captured.
        if (m_depth == 1) {
            rootName = name;
            m_atom = kindOfRoot(name) == FeedKind::Atom;
            rootLanguage = attributeText(attributes, "xml:lang");
            return;
        }
        if (m_atom) {
            atomElement(name, attributes);
            return;
        }
        if (m_depth == 2) {
            // Only the first element under the root decides whether this is a channel; a later
            // channel element is not treated as one.
            if (!m_firstChildSeen) {
                m_firstChildSeen = true;
                firstChildIsChannel = name.compare(QLatin1String("channel"), Qt::CaseInsensitive) == 0;
                m_inChannel = firstChildIsChannel;
            }
            // Items beside the channel, as RDF places them, go to rootItems.
            if (name == u"item") openItem(rootItems);
            return;
        }
        // Channel children are read only outside items; only the first image element is followed.
        if (m_depth == 3 && m_inChannel && m_itemDepth == 0) {
            if (name == u"item") openItem(channelItems);
            else if (name == u"image" && !m_imageSeen) m_imageSeen = m_inImage = true;
            else capture(channel, name, kChannelNames, attributes, false);
            return;
        }
        // Item fields are the item's direct children; deeper elements only add their text to an
        // open capture.
        if (m_depth == 4 && m_inImage) capture(image, name, kImageNames, attributes, false);
        else if (m_itemDepth > 0 && m_depth == m_itemDepth + 1) capture(*m_item, name, kItemNames, attributes, false);
    }

    void atomElement(const QString &name, const QXmlStreamAttributes &attributes) {
        // Entries sit directly under the feed root, at depth 2.
        if (m_depth == 2 && name == u"entry") {
            openItem(rootItems);
            return;
        }
        // Only the name child of the first author is kept, under the key "author/name", in the
        // record that owns that author.
        if (m_authorDepth > 0 && m_depth == m_authorDepth + 1) {
            if (name == u"name")
                capture(*m_authorRecord, QStringLiteral("author/name"), {QStringLiteral("author/name")}, attributes, false);
            return;
        }
        Record *record = nullptr;
        int childDepth = 0;
        // At depth 2 the record is the feed itself; otherwise elements count only inside an entry.
        if (m_depth == 2) {
            record = &channel;
            childDepth = 2;
        } else if (m_itemDepth > 0) {
            record = m_item;
            childDepth = m_itemDepth + 1;
        }
        if (!record) return;
        if (m_depth == childDepth) {
            if (name == u"link" && record->alternateLink.isEmpty() && isAlternate(attributes))
                record->alternateLink = attributeText(attributes, "href");
            else if (name == u"category" && record->categoryTerm.isEmpty())
                record->categoryTerm = attributeText(attributes, "term");
            else if (name == u"author" && !record->authorSeen) {
                record->authorSeen = true;
                m_authorDepth = m_depth;
                m_authorRecord = record;
            } else capture(*record, name, record == &channel ? kAtomFeedNames : kAtomEntryNames, attributes, true);
        }
    }

    // A deque keeps references to its existing elements on emplace_back, so m_item and capture
    // pointers into earlier records stay valid.
    void openItem(std::deque<Record> &list) {
        if (m_itemDepth > 0) return;  // an item inside an item is part of the outer one
        list.emplace_back();
        m_item = &list.back();
        m_itemDepth = m_depth;
    }

    void endElement(const QXmlStreamReader &r) {
        // Captures closing here are stored first, so the closing tag appended below goes only to
        // the markup captures still open around them.
        while (!m_captures.empty() && m_captures.back().depth == m_depth) {
            Capture c = std::move(m_captures.back());
            m_captures.pop_back();
            // The trimmed text replaces the empty value inserted when the capture started.
            c.record->texts.insert(c.name, c.text.trimmed());
        }
        for (Capture &c : m_captures)
            if (c.markup) c.text += QStringLiteral("</") + r.qualifiedName().toString() + QLatin1Char('>');
        // Leaving the item or author element ends its state, so later elements are read at the
        // channel level again.
        if (m_depth == m_itemDepth) {
            m_itemDepth = 0;
            m_item = nullptr;
        }
        if (m_depth == m_authorDepth) {
            m_authorDepth = 0;
            m_authorRecord = nullptr;
        }
        if (m_depth == 3 && m_inImage) m_inImage = false;
        if (m_depth == 2) m_inChannel = false;
        --m_depth;
    }

    int m_depth = 0;
    bool m_atom = false;
    bool m_firstChildSeen = false;
    bool m_inChannel = false;
    bool m_imageSeen = false;
    bool m_inImage = false;
    int m_itemDepth = 0;
    Record *m_item = nullptr;
    int m_authorDepth = 0;
    Record *m_authorRecord = nullptr;
    std::vector<Capture> m_captures;
};

}  // namespace

namespace {

QString plainOf(const Record &r, const QString &name) {
    const QString v = r.value(name);
    // A missing name gives the default type Text and an empty value; other types are markup that
    // is reduced to its visible text.
    return r.types.value(name) == TextType::Text ? v : FeedHtmlToText(v).trimmed();
}

QString markupOf(const Record &r, const QString &name) {
    const QString v = r.value(name);
    // Plain text is escaped so that every value returned here can be placed as markup.
    return r.types.value(name) == TextType::Text ? EscapeFeedText(v) : v;
}

TRSSFeedItem rssItemOf(const Record &r) {
    TRSSFeedItem item;
    // RSS values are taken as collected, markup included; the fallback lists set which name wins
    // when several are present.
    item.title = r.value(QStringLiteral("title"));
    item.link = r.value(QStringLiteral("link"));
    item.date = r.first({"pubDate", "dc:date", "jf:creationDate"});
    item.description = r.value(QStringLiteral("description"));
    item.comments = r.value(QStringLiteral("comments"));
    item.author = r.first({"author", "jf:author", "dc:creator"});
    item.category = r.value(QStringLiteral("category"));
    item.content = r.value(QStringLiteral("content:encoded"));
    item.subject = r.value(QStringLiteral("dc:subject"));
    return item;
}

TRSSFeedItem atomEntryOf(const Record &r) {
    TRSSFeedItem item;
    item.title = plainOf(r, QStringLiteral("title"));
    item.link = r.alternateLink;
    item.date = r.first({"updated", "published"});
    const QString summary = markupOf(r, QStringLiteral("summary"));
    const QString content = markupOf(r, QStringLiteral("content"));
    // With a summary, the summary is the description and the content is kept apart; without one,
    // content becomes the description and item.content stays empty. For example, summary "" and
    // content "<p>x</p>" give description "<p>x</p>".
    item.description = summary.isEmpty() ? content : summary;
    if (!summary.isEmpty()) item.content = content;
    item.author = r.value(QStringLiteral("author/name"));
    item.category = r.categoryTerm;
    return item;
}

TRSSHead rssHeadOf(const Record &c, const Record &image) {
    TRSSHead head;
    head.language = c.first({"language", "dc:language"});
    head.copyright = c.value(QStringLiteral("copyright"));
    head.managingEditor = c.value(QStringLiteral("managingEditor"));
    head.webMaster = c.value(QStringLiteral("webMaster"));
    head.description = c.value(QStringLiteral("description"));
    head.pubDate = c.first({"pubDate", "dc:date"});
    head.lastBuildDate = c.value(QStringLiteral("lastBuildDate"));
    head.docs = c.value(QStringLiteral("docs"));
    head.title = c.value(QStringLiteral("title"));
    head.link = c.value(QStringLiteral("link"));
    head.image = {image.value(QStringLiteral("url")), image.value(QStringLiteral("title")), image.value(QStringLiteral("link")),
                  image.value(QStringLiteral("width")), image.value(QStringLiteral("height"))};
    return head;
}

TRSSHead atomHeadOf(const Record &feed, const QString &language) {
    TRSSHead head;
    // The language comes from the root's xml:lang, since the feed element names none of its own.
    head.language = language;
    head.title = plainOf(feed, QStringLiteral("title"));
    head.link = feed.alternateLink;
    head.description = markupOf(feed, QStringLiteral("subtitle"));
    head.lastBuildDate = feed.value(QStringLiteral("updated"));
    head.copyright = plainOf(feed, QStringLiteral("rights"));
    head.managingEditor = feed.value(QStringLiteral("author/name"));
    // The logo is preferred over the icon when both are present.
    head.image.url = feed.first({"logo", "icon"});
    return head;
}

}  // namespace

void TRSSParser::clear() {
    m_head = {};
    m_items.clear();
    m_kind = FeedKind::Unknown;
    m_hasDocument = false;
}

template <typename Input>
bool TRSSParser::parse(const Input &input, bool styleSheet) {
    // Clearing first means a refused document leaves an empty head, no items and the Unknown kind.
    clear();
    if (!hasAcceptedEncoding(input)) return false;
    FeedScan scan;
    // QXmlStreamReader takes both a QString and raw bytes; with bytes it detects the encoding
    // itself, which the checks in hasAcceptedEncoding mirror.
    QXmlStreamReader reader(input);
    m_hasDocument = scan.run(reader);
    if (!m_hasDocument) return false;
    // A stylesheet seen by the caller in the raw input or by the scan gives the StyleSheet kind,
    // which the switch below refuses through its default case.
    m_kind = (styleSheet || scan.styleSheet) ? FeedKind::StyleSheet : kindOfRoot(scan.rootName);
    switch (m_kind) {
    case FeedKind::Atom:
        m_head = atomHeadOf(scan.channel, scan.rootLanguage);
        for (const Record &entry : scan.rootItems) m_items.append(atomEntryOf(entry));
        return true;
    case FeedKind::Rss:
    case FeedKind::Rdf: {
        // An RSS or RDF document whose first child under the root is not a channel is refused.
        if (!scan.firstChildIsChannel) return false;
        m_head = rssHeadOf(scan.channel, scan.image);
        const bool rss = m_kind == FeedKind::Rss;
        // RSS prefers items inside the channel and RDF items beside it; either falls back to the
        // other list when its preferred one is empty.
        const std::deque<Record> &preferred = rss ? scan.channelItems : scan.rootItems;
        const std::deque<Record> &other = rss ? scan.rootItems : scan.channelItems;
        for (const Record &item : preferred.empty() ? other : preferred) m_items.append(rssItemOf(item));
        return true;
    }
    default:
        return false;
    }
}

bool TRSSParser::Load(const QString &text, int mode) {
    m_busy = true;
    bool ok = false;
    // LoadText wins when it is set together with the address bits.
    if (mode & LoadText) {
        ok = parse(text, text.contains(QLatin1String("<?xml-stylesheet")));
    } else if (mode & (LoadFromAddress | LoadFromAddressToo)) {
        // Only local documents are read here; a web address is the engine's to load.
        const QUrl url(text);
        // A file URL or a text starting with '/' is read as a local path; any other address leaves
        // ok false.
        const QString path = url.isLocalFile() ? url.toLocalFile() : (text.startsWith(QLatin1Char('/')) ? text : QString());
        if (!path.isEmpty()) {
            const FileContents file = ReadRegularFile(path, kMaxFileBytes);
            // The file is read with the kMaxFileBytes limit, and only a successful read is parsed.
            ok = file.ok() && parse(*file.bytes, file.bytes->contains("<?xml-stylesheet"));
        }
    }
    m_busy = false;
    return ok;
}

bool TRSSParser::LoadBytes(const QByteArray &bytes) {
    m_busy = true;
    const bool ok = parse(bytes, bytes.contains("<?xml-stylesheet"));
    m_busy = false;
    return ok;
}

std::optional<TRSSFeedItem> TRSSParser::Item(int index) const {
    // An index outside the items gives no value instead of an item.
    if (index < 0 || index >= m_items.size()) return std::nullopt;
    return m_items.at(index);
}

bool TRSSParser::MakePage(QString &page) const {
    page = MakeFeedPage(m_head, m_items);
    return !page.isEmpty();
}

bool GenerateFeedPage(const QString &text, int mode, QString &page) {
    // Reads the page texts on the calling thread; FeedReader's later path instead passes texts it
    // read beforehand.
    return GenerateFeedPage(text, mode, page, FeedPageTexts::Current());
}

bool GenerateFeedPage(const QString &text, int mode, QString &page, const FeedPageTexts &texts) {
    // The page is cleared first, so a failed load returns false with an empty page.
    page.clear();
    TRSSParser parser;
    if (parser.Load(text, mode)) page = MakeFeedPage(parser.Head(), parser.Items(), texts);
    return !page.isEmpty();
}

}  // namespace ondrel
