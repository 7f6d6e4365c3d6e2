#pragma once

#include "common/DownloadJob.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace ondrel {

// The profile's downloads: where each goes, and a signal for every one that starts.
class DownloadHandler : public QObject {
    Q_OBJECT
public:
    // Asks where to save; the suggested path in, the chosen path out (empty: do not download).
    using SaveChooser = std::function<QString(const QString &suggestedPath)>;

    using QObject::QObject;

    void setAskWhere(bool on) { m_askWhere = on; }
    bool askWhere() const { return m_askWhere; }
    void setFolder(const QString &folder) { m_folder = folder; }
    // The folder set, or the user's download folder.
    QString folder() const;
    void setChooser(SaveChooser chooser) { m_chooser = std::move(chooser); }

    // The final path for a suggested name: a safe file name in the folder, numbered when the
    // name is taken: by a file, by a download's temporary files, or by a running download.
    QString UniquePath(const QString &folder, const QString &suggestedName) const;
    static QString SafeFileName(const QString &suggestedName);
    static QString TemporaryPath(const QString &finalPath) { return finalPath + QStringLiteral(".part"); }
    // The file the engine writes while a download runs, renamed to the temporary path at its end.
    static QString EngineWorkPath(const QString &finalPath) { return TemporaryPath(finalPath) + QStringLiteral(".download"); }

    // Decides the final path of a new download and reserves it until release(); empty when it
    // is not to be downloaded. A chosen path that a running download holds is numbered.
    // mustAsk: asked whatever the setting (a page of a restricted site), refused without a chooser.
    QString DecidePath(const QString &suggestedName, bool mustAsk = false);
    bool isReserved(const QString &finalPath) const { return m_reserved.contains(finalPath); }
    void release(const QString &finalPath) { m_reserved.remove(finalPath); }

    // A file the program saves itself (a page's document, a picture of a page): the engine's
    // request that the key names is written to the path, outside the downloads list, and done
    // hears whether the file was completed. A request that does not come within the time-out
    // counts as failed.
    using SaveDone = std::function<void(bool saved)>;
    struct ExpectedSave {
        QString path;
        SaveDone done;
        bool throughTemporary = true;  // written as path + ".part" and renamed when complete
    };
    static QString PageSaveKey(const QString &path) { return QStringLiteral("page:") + path; }
    static QString ResourceSaveKey(const QUrl &url) { return QStringLiteral("url:") + url.toString(); }
    void expectSave(const QString &key, ExpectedSave save, int timeoutMs = 30000);
    std::optional<ExpectedSave> takeExpectedSave(const QString &key);

Q_SIGNALS:
    void started(ondrel::DownloadJob *job);

private:
    bool isTaken(const QString &path) const;

    bool m_askWhere = true;
    QSet<QString> m_reserved;  // absolute final paths of the running downloads
    QHash<QString, ExpectedSave> m_expectedSaves;
    QString m_folder;
    SaveChooser m_chooser;
};

}  // namespace ondrel
