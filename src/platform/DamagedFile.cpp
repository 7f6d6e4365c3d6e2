/*
 * Renames an unreadable store file to a UTC-stamped name, numbering from 2 while the name is
 * taken, then moves any -wal, -shm or -journal companions beside it.
 */
#include "DamagedFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace ondrel {

QString MoveDamagedFileAside(const QString &path) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".damaged-") + stamp;
    // With the stamped name taken, the next tries are "<path>.damaged-<stamp>-2", then "-3", and
    // so on.
    for (int n = 2; QFileInfo::exists(target); ++n) target = path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    if (!QFile::rename(path, target)) return QString();
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        const QString side = path + QLatin1String(suffix);
        if (QFileInfo::exists(side)) QFile::rename(side, target + QLatin1String(suffix));
    }
    return target;
}

}  // namespace ondrel
