#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QThread>

#include <functional>

// Fetches a page's icon on a worker thread of its own, through a disk cache, and hands the
// 16 x 16 image with its address back to the target on the target's thread. The thread frees
// itself; a target destroyed meanwhile gets nothing.
namespace ondrel {

class TkrFaviconThread : public QThread {
    Q_OBJECT
public:
    // The target's reply method takes (QImage icon, QString address); the icon is null when
    // the download failed, so the target can drop a stale icon.
    static void Start(const QString &iconUrl, QObject *target, const char *replyMethod = "FavIconReply");
    // The same with a function for the reply, run on the context's thread unless the context
    // is gone by then.
    using Reply = std::function<void(const QImage &icon, const QString &address)>;
    static void Start(const QString &iconUrl, QObject *context, Reply reply);

    // The folder of the icon cache (default: the user's cache folder).
    static void SetCacheFolder(const QString &folder);
    static QString CacheFolder();
    // Asks running fetchers to end and waits for them (at shutdown).
    static bool StopAll(int timeoutMs);
    static int Running();

protected:
    void run() override;

private:
    TkrFaviconThread(const QString &iconUrl, QObject *context, Reply reply);
    ~TkrFaviconThread() override;
    QImage download();
    void reply(const QImage &icon);

    QString m_iconUrl;
    QPointer<QObject> m_context;
    Reply m_reply;
};

}  // namespace ondrel
