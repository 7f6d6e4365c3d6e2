#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

class QObject;

// What the browser host asks of higher layers; they implement these and hand them in.
namespace ondrel {

class TZTCustomWB;

// Turns a raw feed document into a readable page (mode 4: the text is the XML itself).
class FeedPageGenerator {
public:
    // Receives the page; an empty one when the text makes none.
    using PageReady = std::function<void(const QString &page)>;

    virtual ~FeedPageGenerator() = default;
    virtual bool GenerateFeedPage(const QString &text, int mode, QString &page) = 0;
    // Makes the page of the text that is the declaration followed by the document, and hands it
    // to done on the receiver's thread, never once the receiver is gone. This one makes it at
    // once; a generator may make it on a worker thread and call done later, so that a big feed
    // holds nothing up (the text of megabytes is put together there too).
    virtual void GenerateFeedPageLater(const QString &declaration, const QString &document, int mode, QObject *receiver,
                                       const PageReady &done) {
        Q_UNUSED(receiver);
        QString page;
        done(GenerateFeedPage(declaration + document, mode, page) ? page : QString());
    }
};

// Answers the commands that page scripts call on the external object.
class ExternalCommandHandler {
public:
    virtual ~ExternalCommandHandler() = default;
    virtual QVariant Invoke(TZTCustomWB *host, const QString &name, const QVariantList &args) = 0;
};

// Starts fetching the icon of the page at pageAddress; the fetcher later calls the target's
// "FavIconReply(QImage, QString)".
using FavIconFetchStarter = std::function<void(const QString &iconAddress, const QString &pageAddress, QObject *target)>;

// A feed link of a page: its title and absolute address.
struct TRSSItem {
    QString title;
    QString url;
    bool operator==(const TRSSItem &) const = default;
};

}  // namespace ondrel
