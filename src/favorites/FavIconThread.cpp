/*
 * Each fetch is a self-deleting QThread recorded in a mutex-guarded set of running fetchers, which
 * Running counts and StopAll interrupts and waits on. Its run builds a network manager and disk
 * cache of its own, waits in a local event loop for the reply or an interruption, then decodes and
 * scales the image and keeps the raw bytes in the cache without expiry. A fetch that ends without
 * interruption posts its reply, null image included, to the application object's thread, where it
 * is dropped if the context has gone by then.
 */
#include "FavIconThread.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QImageReader>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

namespace ondrel {

namespace {

constexpr int kIconSize = 16;
constexpr int kDownloadTimeoutMs = 30000;
constexpr int kInterruptPollMs = 50;

// Guards both the set of live fetchers and the chosen cache folder, which worker threads and the
// application thread read alike.
QMutex g_mutex;
QSet<TkrFaviconThread *> g_running;
QString g_cacheFolder;

// Stores the icon in the cache with no expiry, whatever the server said about caching.
void keepInCache(QNetworkDiskCache *cache, QNetworkReply *reply, const QByteArray &data) {
    // Metadata already present means the manager stored this reply itself or it came from the
    // cache; then only the expiry is updated. Otherwise a new entry is built from the reply's
    // headers with a 200 status, and the bytes are written in full.
    QNetworkCacheMetaData meta = cache->metaData(reply->url());
    const bool stored = meta.isValid();
    if (!stored) {
        meta.setUrl(reply->url());
        meta.setRawHeaders(reply->rawHeaderPairs());
        QNetworkCacheMetaData::AttributesMap attributes;
        attributes.insert(QNetworkRequest::HttpStatusCodeAttribute, 200);
        meta.setAttributes(attributes);
        meta.setSaveToDisk(true);
    }
    meta.setExpirationDate(QDateTime(QDate(9999, 12, 31), QTime(0, 0), Qt::UTC));
    if (stored) {
        cache->updateMetaData(meta);
        return;
    }
    if (QIODevice *device = cache->prepare(meta)) {
        device->write(data);
        cache->insert(device);
    }
}

}  // namespace

void TkrFaviconThread::SetCacheFolder(const QString &folder) {
    QMutexLocker lock(&g_mutex);
    g_cacheFolder = folder;
}

QString TkrFaviconThread::CacheFolder() {
    QMutexLocker lock(&g_mutex);
    // An empty setting, including one set back to empty, falls back to the user's cache location.
    if (!g_cacheFolder.isEmpty()) return g_cacheFolder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/ondrel/favicons");
}

void TkrFaviconThread::Start(const QString &iconUrl, QObject *target, const char *replyMethod) {
    // The method name is copied and the target tracked by QPointer because the call happens later,
    // when the caller's string or the target may be gone.
    const QByteArray method(replyMethod);
    QPointer<QObject> guard(target);
    Start(iconUrl, target, [guard, method](const QImage &icon, const QString &address) {
        if (guard)
            QMetaObject::invokeMethod(guard.data(), method.constData(), Qt::DirectConnection, Q_ARG(QImage, icon),
                                      Q_ARG(QString, address));
    });
}

void TkrFaviconThread::Start(const QString &iconUrl, QObject *context, Reply reply) {
    auto *thread = new TkrFaviconThread(iconUrl, context, std::move(reply));
    // deleteLater is queued to the thread object's own thread, the starting one, so the object is
    // freed there once run has returned.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

TkrFaviconThread::TkrFaviconThread(const QString &iconUrl, QObject *context, Reply reply)
    : m_iconUrl(iconUrl), m_context(context), m_reply(std::move(reply)) {
    QMutexLocker lock(&g_mutex);
    g_running.insert(this);
}

TkrFaviconThread::~TkrFaviconThread() {
    QMutexLocker lock(&g_mutex);
    g_running.remove(this);
}

int TkrFaviconThread::Running() {
    QMutexLocker lock(&g_mutex);
    return int(g_running.size());
}

bool TkrFaviconThread::StopAll(int timeoutMs) {
    QList<TkrFaviconThread *> threads;
    {
        QMutexLocker lock(&g_mutex);
        // The set is copied under the lock and waited on without it, since each fetcher's
        // destructor takes the same lock to remove itself.
        threads = g_running.values();
    }
    bool allEnded = true;
    for (TkrFaviconThread *t : threads) {
        t->requestInterruption();
        // wait comes before the && so every fetcher is still waited on after one has timed out;
        // the timeout applies per fetcher, so three slow ones can take three times timeoutMs.
        allEnded = t->wait(timeoutMs) && allEnded;
    }
    return allEnded;
}

void TkrFaviconThread::run() {
    const QImage icon = download();
    // An interrupted fetch sends no reply at all, unlike a failed one, which replies with a null
    // image.
    if (!isInterruptionRequested()) reply(icon);
}

QImage TkrFaviconThread::download() {
    // Created inside run, the manager and its cache belong to the worker thread; the cache is
    // parented to the manager and goes with it.
    QNetworkAccessManager network;
    auto *cache = new QNetworkDiskCache(&network);
    cache->setCacheDirectory(CacheFolder());
    network.setCache(cache);

    QNetworkRequest request{QUrl(m_iconUrl)};
    // PreferCache serves a cached copy whatever its age, so a kept icon is not downloaded again;
    // the redirect policy follows redirects except from https to http.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kDownloadTimeoutMs);
    QNetworkReply *reply = network.get(request);

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
        if (isInterruptionRequested()) loop.quit();
    });
    poll.start(kInterruptPollMs);
    // The loop ends when the reply finishes or, within 50 ms, once an interruption is requested.
    loop.exec();

    QImage icon;
    if (reply->isFinished() && reply->error() == QNetworkReply::NoError && !isInterruptionRequested()) {
        QByteArray data = reply->readAll();
        icon = QImage::fromData(data);
        // Other sizes keep their aspect ratio inside 16 x 16: 64 x 32 becomes 16 x 8. The cache
        // receives the original bytes, not the scaled image.
        if (!icon.isNull() && icon.size() != QSize(kIconSize, kIconSize))
            icon = icon.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!icon.isNull()) keepInCache(cache, reply, data);
    }
    // abort ends a transfer cut short by interruption; the reply is deleted before the manager
    // that made it leaves scope.
    reply->abort();
    delete reply;
    return icon;
}

void TkrFaviconThread::reply(const QImage &icon) {
    // Runs on the application's thread, where the context lives; a context gone meanwhile is skipped.
    QPointer<QObject> context = m_context;
    Reply answer = m_reply;
    const QString address = m_iconUrl;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [context, answer, icon, address] {
            if (context && answer) answer(icon, address);
        },
        Qt::QueuedConnection);
}

}  // namespace ondrel
