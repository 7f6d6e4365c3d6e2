/*
 * Runs each update check on a thread of its own. Start checks the address, makes a thread and an
 * UpdateFetcher, and moves the fetcher onto the thread. The fetcher downloads the file there,
 * reads it, and posts a valid result back to the UpdateDownloads object, whose callback runs on
 * that object's thread. Each thread quits once its reply finishes; its end removes it from
 * m_threads and emits checkEnded, and the destructor waits for any threads still listed.
 */
#include "UpdateDownload.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

namespace ondrel {

namespace {

// The size limit is enforced twice: the download is aborted once more than this arrives, and the
// body that is read is rejected when it is longer.
constexpr qint64 kMaxFileBytes = 64 * 1024;
constexpr int kTimeoutMs = 30000;

// Lives on the check's thread: fetches the file there and reads it.
class UpdateFetcher : public QObject {
public:
    UpdateFetcher(QUrl address, std::function<void(const TUpdateInfo &)> found)
        : m_address(std::move(address)), m_found(std::move(found)) {}

    void run() {
        // Made inside run, so the manager and its replies belong to the worker thread.
        auto *network = new QNetworkAccessManager(this);
        QNetworkRequest request(m_address);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setTransferTimeout(kTimeoutMs);
        request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Ondrel/" ONDREL_VERSION));
        QNetworkReply *reply = network->get(request);
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            if (received > kMaxFileBytes) reply->abort();
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply] {
            reply->deleteLater();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // Reading one byte more than the limit lets a body that is too long show up as too
            // long, instead of being cut to fit.
            const QByteArray file = reply->read(kMaxFileBytes + 1);
            if (reply->error() == QNetworkReply::NoError && status == 200 && file.size() <= kMaxFileBytes &&
                UpdateDownloads::IsAllowedAddress(reply->url())) {
                const TUpdateInfo info = ReadUpdateInfo(file);
                if (info.valid) m_found(info);
            }
            // Quits in every outcome, which ends the thread and with it the check.
            QThread::currentThread()->quit();
        });
    }

private:
    QUrl m_address;
    std::function<void(const TUpdateInfo &)> m_found;
};

bool isLoopback(const QString &host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

}  // namespace

UpdateDownloads::UpdateDownloads(Done done, QObject *parent) : QObject(parent), m_done(std::move(done)) {}

UpdateDownloads::~UpdateDownloads() {
    for (const QPointer<QThread> &thread : std::as_const(m_threads)) {
        if (!thread) continue;
        thread->quit();
        thread->wait();
        delete thread.data();
    }
}

bool UpdateDownloads::IsAllowedAddress(const QUrl &address) {
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty()) return false;
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(address.host()));
}

void UpdateDownloads::Start(const QUrl &address, bool forced) {
    // A refused address starts no thread, so no checkEnded follows for it.
    if (!IsAllowedAddress(address)) return;
    auto *thread = new QThread;
    thread->setObjectName(QStringLiteral("update check"));
    // The result is posted to this object: a post that finds it gone is dropped, and it waits
    // for its threads before it goes.
    auto *fetcher = new UpdateFetcher(address, [this, forced](const TUpdateInfo &info) {
        QMetaObject::invokeMethod(
            this, [this, info, forced] { m_done(info, forced); }, Qt::QueuedConnection);
    });
    fetcher->moveToThread(thread);
    connect(thread, &QThread::started, fetcher, [fetcher] { fetcher->run(); });
    connect(thread, &QThread::finished, fetcher, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, thread] {
        m_threads.removeAll(thread);
        thread->deleteLater();
        Q_EMIT checkEnded();
    });
    m_threads << thread;
    thread->start();
}

}  // namespace ondrel
