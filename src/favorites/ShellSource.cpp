/*
 * Provides two ShellSources for the shell menus. FolderSource lists real folders through
 * ListFolder, with paths as ids, and turns a folder below its root into a backslash-separated
 * order key path. HistorySource shows the history store as three levels: date periods, the sites
 * visited in a period, and the pages of a site. Each id carries the period's bounds, so any level
 * can be read again from its id alone. ShellNode::target opens a shortcut file only when no target
 * text is known.
 */
#include "ShellSource.h"

#include "ShellFolder.h"
#include "history/HistoryStore.h"
#include "i18n/Messages.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>

#include <algorithm>

namespace ondrel {

QString ShellNode::target() const {
    // Folders and nodes with a known target (history pages, entries read ahead) return the stored
    // text; otherwise the shortcut file is read.
    if (!targetText.isEmpty() || isFolder) return targetText;
    return Shortcut::Target(id);
}

QList<ShellNode> FolderSource::Children(const QString &folderId) const {
    QList<ShellNode> nodes;
    for (const ShellEntry &entry : ListFolder(folderId))
        nodes.append({entry.path, entry.displayName, entry.fileName, entry.isFolder, {}});
    return nodes;
}

bool FolderSource::HasChildren(const QString &folderId) const { return FolderHasEntries(folderId); }

QString FolderSource::OrderPath(const QString &folderId) const {
    // Example: root /f and folder /f/Links/News give "Links\News\" ("links\news\" with
    // m_lowerKeys); the root itself or a folder outside it gives an empty path.
    const QString relative = QDir(m_root).relativeFilePath(folderId);
    if (relative.isEmpty() || relative == QLatin1String(".") || relative.startsWith(QLatin1String(".."))) return QString();
    QString path;
    for (const QString &name : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        path += (m_lowerKeys ? name.toLower() : name) + QLatin1Char('\\');
    return path;
}

namespace {

constexpr qint64 kDay = 24 * 3600 * 1000LL;

struct Period {
    qint64 from;
    qint64 to;
    QString name;
};

// Today, yesterday, the five days before by weekday, three past weeks, and everything older.
QList<Period> periods(qint64 now) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(now);
    // Local midnight of today, T. Periods: Today [T, forever), Yesterday [T-1d, T), days 2 to 6
    // [T-d days, T-(d-1) days) named by weekday, Last week [T-13d, T-6d), weeks 2 and 3 [T-20d,
    // T-13d) and [T-27d, T-20d), Older [0, T-27d), leaving no gaps.
    const qint64 today = QDateTime(local.date(), QTime(0, 0)).toMSecsSinceEpoch();
    QList<Period> list;
    list.append({today, HistoryStore::kForever, Msg("CKR_HistoryToday")});
    list.append({today - kDay, today, Msg("CKR_HistoryYesterday")});
    for (int day = 2; day < 7; ++day) {
        const QDate date = local.date().addDays(-day);
        list.append({today - day * kDay, today - (day - 1) * kDay, QLocale().dayName(date.dayOfWeek())});
    }
    list.append({today - 13 * kDay, today - 6 * kDay, Msg("CKR_HistoryLastWeek")});
    for (int week = 2; week < 4; ++week)
        list.append({today - (week + 1) * 7 * kDay + kDay, today - week * 7 * kDay + kDay,
                     Msg("CKR_HistoryWeeksAgo").replace(QStringLiteral("%s"), QString::number(week))});
    list.append({0, today - 27 * kDay, Msg("CKR_HistoryOlder")});
    return list;
}

}  // namespace

// A nonzero m_now is used instead of the clock.
qint64 HistorySource::now() const { return m_now ? m_now : QDateTime::currentMSecsSinceEpoch(); }

// Identifiers: "history:" the root; "period:FROM:TO" a period; "site:FROM:TO:HOST" a site.
QList<ShellNode> HistorySource::Children(const QString &folderId) const {
    QList<ShellNode> nodes;
    if (folderId == RootId()) {
        for (const Period &p : periods(now())) {
            // Periods with no sites are left out of the root.
            if (m_store.Sites(p.from, p.to).isEmpty()) continue;
            nodes.append({QStringLiteral("period:%1:%2").arg(p.from).arg(p.to), p.name, QString(), true, {}});
        }
        return nodes;
    }
    const QStringList parts = folderId.split(QLatin1Char(':'));
    // An id with fewer than three parts lists nothing.
    if (parts.size() < 3) return nodes;
    const qint64 from = parts[1].toLongLong(), to = parts[2].toLongLong();
    if (parts[0] == QLatin1String("period")) {
        for (const QString &site : m_store.Sites(from, to)) {
            const QString name = site.isEmpty() ? Msg("CKR_HistoryLocalFiles") : site;
            nodes.append({QStringLiteral("site:%1:%2:%3").arg(from).arg(to).arg(site), name, QString(), true, {}});
        }
        return nodes;
    }
    if (parts[0] == QLatin1String("site")) {
        // The host is everything after the third colon, so a host with a port stays whole.
        const QString site = folderId.section(QLatin1Char(':'), 3);
        QList<HistoryEntry> entries = m_store.EntriesOfSite(site, from, to);
        std::stable_sort(entries.begin(), entries.end(), [](const HistoryEntry &a, const HistoryEntry &b) {
            const QString ta = a.title.isEmpty() ? a.url : a.title, tb = b.title.isEmpty() ? b.url : b.title;
            return ta.localeAwareCompare(tb) < 0;
        });
        // The URL is both id and target, so target() never opens a file for history pages.
        for (const HistoryEntry &e : entries) nodes.append({e.url, e.title.isEmpty() ? e.url : e.title, QString(), false, e.url});
    }
    return nodes;
}

bool HistorySource::HasChildren(const QString &folderId) const {
    // Decided from the id's prefix alone without asking the store, so an empty period or site
    // still counts as having children.
    return folderId.startsWith(QLatin1String("history:")) || folderId.startsWith(QLatin1String("period:")) ||
           folderId.startsWith(QLatin1String("site:"));
}

}  // namespace ondrel
