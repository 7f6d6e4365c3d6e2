#pragma once

#include "favorites/BookmarkImport.h"

#include <QObject>
#include <QTimer>

#include <memory>

class QThread;

namespace ondrel {

class RegistryHive;

// Reads and writes an import on a thread of its own, so that the windows answer throughout,
// and moves it into place on the thread that owns the hive once it is complete. Destroyed or
// cancelled before that, it leaves nothing behind.
class BookmarkImportJob : public QObject {
    Q_OBJECT
public:
    BookmarkImportJob(BookmarkSource source, QString favoritesFolder, RegistryHive *hive, QObject *parent = nullptr);
    ~BookmarkImportJob() override;

    void start();
    void cancel();
    int done() const { return m_progress.done; }
    int total() const { return m_progress.total; }

Q_SIGNALS:
    // Now and then while running: entries written of all to write (0 while reading).
    void progressed(int done, int total);
    void finished(const ondrel::ImportResult &result);

private:
    void commit();

    const BookmarkSource m_source;
    const QString m_favoritesFolder;
    RegistryHive *m_hive;
    ImportProgress m_progress;
    StagedImport m_staged;
    std::unique_ptr<QThread> m_thread;
    QTimer m_progressTimer;
};

}  // namespace ondrel
