#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace ondrel {

// One download of the engine, as the rest of the program sees it. The file is written under
// a temporary name beside its final one and takes the final name only once it is complete.
class DownloadJob : public QObject {
    Q_OBJECT
public:
    enum class State { Running, Paused, Completed, Cancelled, Failed };

    using QObject::QObject;

    virtual QUrl url() const = 0;
    virtual QString filePath() const = 0;  // the final name (known from the start)
    virtual qint64 receivedBytes() const = 0;
    virtual qint64 totalBytes() const = 0;  // -1 when the server does not say
    virtual State state() const = 0;
    virtual QString errorText() const = 0;

    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void cancel() = 0;

    bool isFinished() const { return state() == State::Completed || state() == State::Cancelled || state() == State::Failed; }

Q_SIGNALS:
    void changed();
    void finished();
};

}  // namespace ondrel
