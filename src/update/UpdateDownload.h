#pragma once

#include "UpdateInfo.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QThread;

namespace ondrel {

// Update checks, each on a worker thread of its own: the thread fetches the update information
// file and reads it; a valid result comes back on the thread that started the check. A failed
// download, a file over 64 KB, an answer other than 200 and a file without any of the three
// addresses end the check in silence. Only https addresses are fetched, and http ones on this
// machine's loopback (a local test server); redirects never lead from https to http. Nothing
// downloaded is run or kept.
class UpdateDownloads : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const TUpdateInfo &info, bool forced)>;

    explicit UpdateDownloads(Done done, QObject *parent = nullptr);
    // Stops the checks still running and waits for their threads.
    ~UpdateDownloads() override;

    // Whether an address may be fetched.
    static bool IsAllowedAddress(const QUrl &address);
    void Start(const QUrl &address, bool forced);
    int running() const { return int(m_threads.size()); }

Q_SIGNALS:
    // Each check's end, whatever its outcome (for whoever waits for it).
    void checkEnded();

private:
    Done m_done;
    QList<QPointer<QThread>> m_threads;
};

}  // namespace ondrel
