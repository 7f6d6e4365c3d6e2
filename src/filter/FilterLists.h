#pragma once

#include "filter/CompiledFilter.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace ondrel {

class TkrSettings;

// One imported filter list.
struct FilterListEntry {
    QString source;  // a file path or an https address
    QString title;
    QDateTime updated;     // when its text was last taken (invalid: never)
    int expiresHours = 0;  // how often it is refreshed
    QString report;        // what the last import took and skipped
    QString error;         // why the last refresh failed (the older text stays in use)
    bool isFile() const { return !source.contains(QLatin1String("://")); }
};

// The imported Adblock Plus lists: where they come from (files, https addresses), their last
// text kept in the profile, their refresh on a schedule, and their conversion into the
// content filter's lists, done on a worker thread so that nothing waits for it.
class FilterListManager : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultExpiresHours = 4 * 24;
    static constexpr qint64 kMaxListBytes = 32 * 1024 * 1024;
    static constexpr const char *kSection = "FilterLists";

    // folder: where the lists' texts are kept.
    FilterListManager(TkrSettings &settings, QString folder, QObject *parent = nullptr);
    ~FilterListManager() override;
    static QString defaultFolder();

    QList<FilterListEntry> entries() const { return m_entries; }
    // Puts the converted lists kept on disk in force at once, when they were made from the kept
    // texts as they are now; true when it did. Called before the first page asks.
    bool loadCached();
    // Converts the kept texts in the background, unless the cache already gave them, and starts
    // the refresh schedule.
    void start();
    // Adds a list and takes its text now (a file) or soon (an address); false with a reason
    // for a source that cannot be a list.
    bool add(const QString &source, QString *error = nullptr);
    void remove(const QString &source);
    // Takes the text of one list (all when empty) again now.
    void updateNow(const QString &source = QString());
    // Refreshes the lists whose time is up.
    void refreshDue();
    std::shared_ptr<const CompiledFilterLists> compiled() const { return m_compiled; }
    bool busy() const { return m_compiling || !m_replies.isEmpty(); }

    // "https" addresses only; plain http only on the loopback interface (a local mirror).
    static bool acceptableAddress(const QString &source);

Q_SIGNALS:
    // New lists are in force.
    void compiledChanged(std::shared_ptr<const CompiledFilterLists> lists);
    void entriesChanged();
    // A refresh or conversion ended; the entries hold their reports.
    void idle();

private:
    QString textPath(const QString &source) const;
    QString cachePath() const;
    QList<std::pair<QString, QString>> sourcesAndPaths() const;
    void load();
    void store(const FilterListEntry &entry);
    FilterListEntry *find(const QString &source);
    void fetch(FilterListEntry &entry);
    void onReply(QNetworkReply *reply, const QString &source);
    bool takeText(const QString &source, const QByteArray &bytes);
    void recompile();
    void finishIfIdle();

    TkrSettings &m_settings;
    QString m_folder;
    QList<FilterListEntry> m_entries;
    std::shared_ptr<const CompiledFilterLists> m_compiled;
    QNetworkAccessManager *m_network = nullptr;
    QList<QNetworkReply *> m_replies;
    QTimer m_schedule;
    bool m_compiling = false;
    bool m_compileAgain = false;
    bool m_cacheCurrent = false;
};

}  // namespace ondrel
