#pragma once

#include "host/Downloads.h"

#include <QPointer>

class QWebEngineDownloadRequest;

namespace ondrel {

// A download of Qt WebEngine, written to "<final name>.part" until it is complete.
class EngineDownloadJob : public DownloadJob {
    Q_OBJECT
public:
    // Points the request at the temporary file and accepts it; the handler's reservation of
    // the final path ends with the download.
    EngineDownloadJob(QWebEngineDownloadRequest *request, const QString &finalPath, DownloadHandler &handler);

    QUrl url() const override { return m_url; }
    QString filePath() const override { return m_finalPath; }
    qint64 receivedBytes() const override;
    qint64 totalBytes() const override;
    State state() const override;
    QString errorText() const override { return m_error; }

    void pause() override;
    void resume() override;
    void cancel() override;

    // Whether an existing file of the final name is replaced (a person agreed to it).
    void setOverwrite(bool on) { m_overwrite = on; }

private:
    void onStateChanged();
    bool moveToFinalName();
    void finish(State state);

    QPointer<QWebEngineDownloadRequest> m_request;
    DownloadHandler &m_handler;  // the parent
    QUrl m_url;
    QString m_finalPath;
    QString m_reservedPath;
    QString m_partPath;
    QString m_error;
    State m_state = State::Running;
    qint64 m_received = 0;
    qint64 m_total = -1;
    bool m_overwrite = false;
};

// Decides where a request of the profile goes and starts it, or cancels it.
void HandleDownloadRequest(DownloadHandler &handler, QWebEngineDownloadRequest *request, bool mustAsk = false);

}  // namespace ondrel
