#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace ondrel {

// The kinds of feed document, decided from the document element.
enum class FeedKind { Unknown = 0, Rdf = 1, Rss = 2, Atom = 3, StyleSheet = 4 };

struct TRSSHeadImg {
    QString url;
    QString title;
    QString link;
    QString width;
    QString height;
    bool operator==(const TRSSHeadImg &) const = default;
};

// The channel of a feed. Plain-text fields hold text; description holds markup.
struct TRSSHead {
    QString language;
    QString copyright;
    QString managingEditor;
    QString webMaster;
    QString description;
    QString pubDate;
    QString lastBuildDate;
    QString docs;
    QString title;
    QString link;
    TRSSHeadImg image;
    bool operator==(const TRSSHead &) const = default;
};

// One item of a feed. Description and content hold markup, the rest text or addresses.
struct TRSSFeedItem {
    QString title;
    QString link;
    QString date;
    QString description;
    QString comments;
    QString author;
    QString category;
    QString content;
    QString subject;
    bool operator==(const TRSSFeedItem &) const = default;
};

// Reads an RSS 2.0, RDF (RSS 1.0) or Atom document into a channel and its items.
class TRSSParser {
public:
    // Load modes: bit 1 asynchronous (loading here always completes before Load returns),
    // bit 4 the text is the document itself, bits 2 and 8 the text names a local file.
    enum LoadMode { LoadAsync = 1, LoadFromAddress = 2, LoadText = 4, LoadFromAddressToo = 8 };
    // Files named by address are read up to this size.
    static constexpr qint64 kMaxFileBytes = 64 << 20;

    // Loads and parses; false when the document cannot be read, is not well-formed or is no
    // feed this reader converts. A document given as text is taken as already decoded.
    bool Load(const QString &text, int mode);
    // Loads a document from its bytes, decoded by the encoding its XML declaration names.
    bool LoadBytes(const QByteArray &bytes);

    FeedKind Kind() const { return m_kind; }
    bool HasDocument() const { return m_hasDocument; }
    bool Busy() const { return m_busy; }
    const TRSSHead &Head() const { return m_head; }
    int ItemCount() const { return int(m_items.size()); }
    std::optional<TRSSFeedItem> Item(int index) const;
    const QList<TRSSFeedItem> &Items() const { return m_items; }

    // The page showing the feed; false when there is nothing to show.
    bool MakePage(QString &page) const;

private:
    template <typename Input>
    bool parse(const Input &input, bool styleSheet);
    void clear();

    TRSSHead m_head;
    QList<TRSSFeedItem> m_items;
    FeedKind m_kind = FeedKind::Unknown;
    bool m_hasDocument = false;
    bool m_busy = false;
};

// The words the feed page adds of its own, in the program's language. Read on the thread that
// asks for a page: a worker making it must not read the message table while a language loads.
struct FeedPageTexts {
    QString date;
    QString creator;
    QString comments;
    static FeedPageTexts Current();
};

// Builds the page of a feed document: true with the page text when the document is a feed that
// converts, else false with an empty text. Reentrant: workers may build pages side by side.
bool GenerateFeedPage(const QString &text, int mode, QString &page);
bool GenerateFeedPage(const QString &text, int mode, QString &page, const FeedPageTexts &texts);

// The page of a parsed feed.
QString MakeFeedPage(const TRSSHead &head, const QList<TRSSFeedItem> &items);
QString MakeFeedPage(const TRSSHead &head, const QList<TRSSFeedItem> &items, const FeedPageTexts &texts);

}  // namespace ondrel
