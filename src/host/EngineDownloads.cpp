// Downloads on the engine: the path decided before the engine starts, the temporary file, and
// the final name given once the file is complete.

#include "EngineDownloads.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QWebEngineDownloadRequest>

namespace ondrel {

QString DownloadHandler::folder() const {
    if (!m_folder.isEmpty()) return m_folder;
    QString standard = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return standard.isEmpty() ? QDir::homePath() : standard;
}

QString DownloadHandler::SafeFileName(const QString &suggestedName) {
    // Only the last part of whatever the server suggests, never a way out of the folder.
    QString name = suggestedName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    name.remove(QChar(0));
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("download") : name;
}

bool DownloadHandler::isTaken(const QString &path) const {
    return m_reserved.contains(path) || QFileInfo::exists(path) || QFileInfo::exists(TemporaryPath(path)) ||
           QFileInfo::exists(EngineWorkPath(path));
}

QString DownloadHandler::UniquePath(const QString &folder, const QString &suggestedName) const {
    const QString name = SafeFileName(suggestedName);
    const QDir dir(QFileInfo(folder).absoluteFilePath());
    QString path = dir.filePath(name);
    if (!isTaken(path)) return path;
    const QFileInfo info(name);
    const QString base = info.completeBaseName().isEmpty() ? name : info.completeBaseName();
    const QString suffix =
        info.completeBaseName().isEmpty() || info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.completeSuffix();
    for (int n = 1;; ++n) {
        path = dir.filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
        if (!isTaken(path)) return path;
    }
}

QString DownloadHandler::DecidePath(const QString &suggestedName, bool mustAsk) {
    QString path = UniquePath(folder(), suggestedName);
    if ((m_askWhere || mustAsk) && m_chooser) path = m_chooser(path);
    else if (mustAsk) return {};
    if (path.isEmpty()) return path;
    path = QFileInfo(path).absoluteFilePath();
    // A file of the chosen name may be replaced (the dialog asked), a running download's never:
    // two downloads of one name would write one temporary file.
    if (m_reserved.contains(path) || QFileInfo::exists(TemporaryPath(path)) || QFileInfo::exists(EngineWorkPath(path))) {
        const QFileInfo chosen(path);
        path = UniquePath(chosen.absolutePath(), chosen.fileName());
    }
    m_reserved.insert(path);
    return path;
}

void DownloadHandler::expectSave(const QString &key, ExpectedSave save, int timeoutMs) {
    if (std::optional<ExpectedSave> earlier = takeExpectedSave(key)) {
        if (earlier->done) earlier->done(false);
    }
    m_expectedSaves.insert(key, std::move(save));
    QTimer::singleShot(timeoutMs, this, [this, key] {
        if (std::optional<ExpectedSave> late = takeExpectedSave(key); late && late->done) late->done(false);
    });
}

std::optional<DownloadHandler::ExpectedSave> DownloadHandler::takeExpectedSave(const QString &key) {
    const auto found = m_expectedSaves.constFind(key);
    if (found == m_expectedSaves.cend()) return std::nullopt;
    ExpectedSave save = found.value();
    m_expectedSaves.erase(found);
    return save;
}

// ---- EngineDownloadJob ----

EngineDownloadJob::EngineDownloadJob(QWebEngineDownloadRequest *request, const QString &finalPath, DownloadHandler &handler)
    : DownloadJob(&handler),
      m_request(request),
      m_handler(handler),
      m_url(request->url()),
      m_finalPath(finalPath),
      m_reservedPath(finalPath),
      m_partPath(DownloadHandler::TemporaryPath(finalPath)) {
    const QFileInfo part(m_partPath);
    request->setDownloadDirectory(part.absolutePath());
    request->setDownloadFileName(part.fileName());
    connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this, &DownloadJob::changed);
    connect(request, &QWebEngineDownloadRequest::totalBytesChanged, this, &DownloadJob::changed);
    connect(request, &QWebEngineDownloadRequest::isPausedChanged, this, &DownloadJob::changed);
    connect(request, &QWebEngineDownloadRequest::stateChanged, this, &EngineDownloadJob::onStateChanged);
    connect(request, &QObject::destroyed, this, [this] {
        if (!isFinished()) finish(State::Failed);
    });
    request->accept();
}

qint64 EngineDownloadJob::receivedBytes() const { return m_request ? m_request->receivedBytes() : m_received; }

qint64 EngineDownloadJob::totalBytes() const { return m_request ? m_request->totalBytes() : m_total; }

DownloadJob::State EngineDownloadJob::state() const {
    if (m_state != State::Running) return m_state;
    return m_request && m_request->isPaused() ? State::Paused : State::Running;
}

void EngineDownloadJob::pause() {
    if (m_request && !isFinished()) m_request->pause();
}

void EngineDownloadJob::resume() {
    if (m_request && !isFinished()) m_request->resume();
}

void EngineDownloadJob::cancel() {
    if (m_request && !isFinished()) m_request->cancel();
}

void EngineDownloadJob::onStateChanged() {
    if (!m_request) return;
    switch (m_request->state()) {
    case QWebEngineDownloadRequest::DownloadCompleted:
        finish(moveToFinalName() ? State::Completed : State::Failed);
        break;
    case QWebEngineDownloadRequest::DownloadCancelled:
        finish(State::Cancelled);
        break;
    case QWebEngineDownloadRequest::DownloadInterrupted:
        m_error = m_request->interruptReasonString();
        finish(State::Failed);
        break;
    default:
        Q_EMIT changed();
        break;
    }
}

bool EngineDownloadJob::moveToFinalName() {
    // Something may have taken the final name meanwhile: it is never replaced silently, and the
    // rename itself refuses a name that appears in between, which then gets the next number.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (m_overwrite) QFile::remove(m_finalPath);
        else if (QFileInfo::exists(m_finalPath)) {
            const QFileInfo info(m_finalPath);
            m_finalPath = m_handler.UniquePath(info.absolutePath(), info.fileName());
        }
        if (QFile::rename(m_partPath, m_finalPath)) return true;
    }
    m_error = QStringLiteral("Cannot rename %1 to %2").arg(m_partPath, m_finalPath);
    return false;
}

void EngineDownloadJob::finish(State state) {
    if (m_request) {
        m_received = m_request->receivedBytes();
        m_total = m_request->totalBytes();
    }
    m_state = state;
    if (state != State::Completed) QFile::remove(m_partPath);  // no half file stays behind
    m_handler.release(m_reservedPath);                         // the name is free once the file has its own
    Q_EMIT changed();
    Q_EMIT finished();
}

// ---- the profile's requests ----

namespace {

// Writes a file the program asked for itself to its path; a failed or cancelled one leaves no
// file. A page saved at a path the program gave is accepted by the engine before it is
// reported, already writing there.
void SaveExpected(QWebEngineDownloadRequest *request, const DownloadHandler::ExpectedSave &save) {
    const QString writing = save.throughTemporary ? DownloadHandler::TemporaryPath(save.path) : save.path;
    const auto settle = [request, save, writing] {
        const auto state = request->state();
        if (state == QWebEngineDownloadRequest::DownloadCompleted) {
            // The rename never replaces a file that took the name meanwhile.
            const bool saved = !save.throughTemporary || QFile::rename(writing, save.path);
            if (!saved) QFile::remove(writing);
            if (save.done) save.done(saved);
            return true;
        }
        if (state == QWebEngineDownloadRequest::DownloadCancelled || state == QWebEngineDownloadRequest::DownloadInterrupted) {
            QFile::remove(writing);
            if (save.done) save.done(false);
            return true;
        }
        return false;
    };
    if (request->state() == QWebEngineDownloadRequest::DownloadRequested) {
        const QFileInfo target(writing);
        request->setDownloadDirectory(target.absolutePath());
        request->setDownloadFileName(target.fileName());
        request->accept();
    }
    if (settle()) return;
    auto *watch = new QObject(request);
    QObject::connect(request, &QWebEngineDownloadRequest::stateChanged, watch, [watch, settle] {
        if (settle()) watch->deleteLater();
    });
}

}  // namespace

void HandleDownloadRequest(DownloadHandler &handler, QWebEngineDownloadRequest *request, bool mustAsk) {
    const QString key =
        request->isSavePageDownload()
            ? DownloadHandler::PageSaveKey(QDir(request->downloadDirectory()).filePath(request->downloadFileName()))
            : DownloadHandler::ResourceSaveKey(request->url());
    if (std::optional<DownloadHandler::ExpectedSave> expected = handler.takeExpectedSave(key)) {
        SaveExpected(request, *expected);
        return;
    }
    if (request->state() != QWebEngineDownloadRequest::DownloadRequested) return;
    QString suggested = request->suggestedFileName();
    if (suggested.isEmpty()) suggested = request->downloadFileName();
    const bool asked = handler.askWhere() || mustAsk;
    const QString path = handler.DecidePath(suggested, mustAsk);
    if (path.isEmpty()) {
        request->cancel();
        return;
    }
    auto *job = new EngineDownloadJob(request, path, handler);
    job->setOverwrite(asked && QFileInfo::exists(path));  // the save dialog asked before replacing
    Q_EMIT handler.started(job);
}

}  // namespace ondrel
