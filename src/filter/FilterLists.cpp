/*
 * Manages imported filter lists. Each entry (source, title, update time, expiry, report, error) is
 * kept as JSON under one settings section, and its text as a file in the folder, named by a hash
 * of the source. Texts arrive by reading a local file or by a network fetch. takeText saves a
 * text, stamps the entry and calls recompile, which converts all texts on a worker thread and
 * posts the statistics and compiled lists back to this object's thread. Construction loads the
 * entries; loadCached can install a matching disk cache; start compiles when no cache is current,
 * updates what is due and rechecks hourly. idle is emitted when an operation ends with nothing in
 * flight.
 */
#include "FilterLists.h"

#include "filter/AdblockList.h"
#include "filter/FilterListCache.h"

#include "i18n/Messages.h"
#include "platform/RegularFile.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace ondrel {

namespace {

constexpr int kLongestExpiresHours = AdblockList::kLongestExpiresHours;

// A stored time in seconds since 1970, with its milliseconds; anything outside the years a
// QDateTime can hold (a damaged or hand-edited store) reads as "never".
QDateTime storedTime(double seconds) {
    constexpr double kLatest = 253402300799.0;  // 9999-12-31 23:59:59 UTC
    // The negated test also turns NaN and a missing value (0) into "never". A value of 1.5 gives
    // 1500 ms.
    if (!(seconds > 0 && seconds <= kLatest)) return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0), Qt::UTC);
}

// What a conversion found in one list, made on the worker thread.
struct ListStats {
    QString source;
    bool read = false;
    bool looksLikeList = false;
    QString title;
    int expiresHours = 0;
    // Counts copied from the parsed list: rules taken, the size of each kind, and rules skipped.
    int taken = 0, patterns = 0, checked = 0, hiding = 0, skipped = 0;
    QMap<QString, int> skippedBy;
};

struct CompileResult {
    std::shared_ptr<const CompiledFilterLists> lists;
    QList<ListStats> stats;
};

// Runs on the worker thread and uses only its arguments, never the manager.
CompileResult compileTexts(const QList<std::pair<QString, QString>> &sourcesAndPaths, const QString &cachePath) {
    CompileResult result;
    // Taken before the texts are read: a text that changes meanwhile makes the cache stale.
    const QByteArray stamp = FilterListCache::Stamp(sourcesAndPaths);
    QList<AdblockList> lists;
    for (const auto &[source, path] : sourcesAndPaths) {
        ListStats stats;
        stats.source = source;
        // Read up to kMaxListBytes. An unreadable text gives read = false, and its entry is left
        // as it was.
        const FileContents contents = ReadRegularFile(path, FilterListManager::kMaxListBytes);
        if (contents.ok()) {
            AdblockList list = AdblockList::parse(QString::fromUtf8(*contents.bytes));
            stats.read = true;
            stats.looksLikeList = list.looksLikeList;
            stats.title = list.title;
            stats.expiresHours = list.expiresHours;
            stats.taken = list.rulesTaken;
            stats.patterns = int(list.patterns.size());
            stats.checked = int(list.checked.size());
            stats.hiding = int(list.hiding.size());
            stats.skipped = list.rulesSkipped;
            stats.skippedBy = list.skippedBy;
            // A text that does not look like a list is still reported, but it is left out of the
            // compiled lists.
            if (list.looksLikeList) lists << std::move(list);
        }
        result.stats << stats;
    }
    result.lists = CompiledFilterLists::compile(lists);
    // No cache is written when there are no sources. A failed write is only logged, since the
    // lists work without it.
    if (!sourcesAndPaths.isEmpty() && !FilterListCache::Write(cachePath, stamp, *result.lists))
        std::fprintf(stderr, "Ondrel: the converted filter lists could not be kept in %s.\n", qPrintable(cachePath));
    return result;
}

QString reportText(const ListStats &stats) {
    // The argument order (name, taken, patterns, checked, hiding, skipped) must match the
    // message's placeholders.
    QString text = Msg("CKR_FilterListReport")
                       .arg(stats.title.isEmpty() ? stats.source : stats.title)
                       .arg(stats.taken)
                       .arg(stats.patterns)
                       .arg(stats.checked)
                       .arg(stats.hiding)
                       .arg(stats.skipped);
    if (!stats.skippedBy.isEmpty()) {
        QStringList reasons;
        // QMap iterates by key, so the reasons appear in key order, each as "reason (count)".
        for (auto it = stats.skippedBy.cbegin(); it != stats.skippedBy.cend(); ++it)
            reasons << QStringLiteral("%1 (%2)").arg(skipReasonText(it.key())).arg(it.value());
        text += QLatin1Char('\n') + Msg("CKR_FilterListSkipped").arg(reasons.join(QStringLiteral(", ")));
    }
    return text;
}

// Whether fetched or read bytes can be a filter list at all (not a web page, not binary).
bool plausibleListText(const QByteArray &bytes) {
    // Only the first 512 bytes are examined. "  <html>" trims to a leading '<' and is refused, as
    // is a NUL byte or text that is all whitespace.
    const QByteArray head = bytes.left(512).trimmed().toLower();
    if (head.isEmpty() || head.startsWith('<') || head.contains('\0')) return false;
    return true;
}

}  // namespace

FilterListManager::FilterListManager(TkrSettings &settings, QString folder, QObject *parent)
    : QObject(parent), m_settings(settings), m_folder(std::move(folder)) {
    // Entries are loaded now; the hourly timer is set up but does not run until start.
    load();
    m_schedule.setInterval(60 * 60 * 1000);
    connect(&m_schedule, &QTimer::timeout, this, &FilterListManager::refreshDue);
}

FilterListManager::~FilterListManager() {
    for (QNetworkReply *reply : std::as_const(m_replies)) reply->abort();
    // A conversion still running finishes first: it reports to this object.
    for (QThread *worker : findChildren<QThread *>()) worker->wait();
}

QString FilterListManager::defaultFolder() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // Without XDG_DATA_HOME the folder falls back to ~/.local/share.
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/ondrel/filterlists");
}

bool FilterListManager::acceptableAddress(const QString &source) {
    // StrictMode rejects loosely formed addresses, and an address without a host is refused.
    const QUrl url(source, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    const QString host = url.host();
    return url.scheme() == QLatin1String("http") &&
           (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1"));
}

QString FilterListManager::textPath(const QString &source) const {
    // The hex SHA-1 gives each source a fixed 40-character name. Even a path with slashes maps to
    // one flat file, the same one on every run.
    const QByteArray hash = QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Sha1).toHex();
    return m_folder + QLatin1Char('/') + QString::fromLatin1(hash) + QStringLiteral(".txt");
}

QString FilterListManager::cachePath() const { return m_folder + QStringLiteral("/compiled.cache"); }

QList<std::pair<QString, QString>> FilterListManager::sourcesAndPaths() const {
    QList<std::pair<QString, QString>> sources;
    for (const FilterListEntry &entry : m_entries) sources << std::pair{entry.source, textPath(entry.source)};
    return sources;
}

bool FilterListManager::loadCached() {
    // Skipped when there are no entries, or once any lists are already compiled.
    if (m_entries.isEmpty() || m_compiled) return false;
    std::shared_ptr<const CompiledFilterLists> cached =
        FilterListCache::Read(cachePath(), FilterListCache::Stamp(sourcesAndPaths()));
    if (!cached) return false;
    // Marks the cache as matching the texts, so start skips the first recompile.
    m_cacheCurrent = true;
    m_compiled = std::move(cached);
    Q_EMIT compiledChanged(m_compiled);
    return true;
}

void FilterListManager::load() {
    const QString key = m_settings.keyPath(QLatin1String(kSection));
    // Each value name in the section is a source. An unreadable value parses as an empty object,
    // and every field takes its default.
    for (const QString &source : m_settings.hive().valueNames(key)) {
        FilterListEntry entry;
        entry.source = source;
        const QJsonObject data =
            QJsonDocument::fromJson(m_settings.hive().readString(key, source).value_or(QString()).toUtf8()).object();
        entry.title = data.value(QStringLiteral("title")).toString();
        entry.updated = storedTime(data.value(QStringLiteral("updated")).toDouble());
        // Clamped, so 100000 becomes kLongestExpiresHours and a negative value becomes 0, which
        // refreshDue treats as the default.
        entry.expiresHours = std::clamp(data.value(QStringLiteral("expires")).toInt(), 0, kLongestExpiresHours);
        entry.report = data.value(QStringLiteral("report")).toString();
        entry.error = data.value(QStringLiteral("error")).toString();
        m_entries << entry;
    }
}

void FilterListManager::store(const FilterListEntry &entry) {
    QJsonObject data;
    data.insert(QStringLiteral("title"), entry.title);
    // With its milliseconds: a file changed later in the same second must still read as changed
    // later, and one taken then as not changed since.
    data.insert(QStringLiteral("updated"), entry.updated.isValid() ? double(entry.updated.toMSecsSinceEpoch()) / 1000.0 : 0.0);
    data.insert(QStringLiteral("expires"), entry.expiresHours);
    data.insert(QStringLiteral("report"), entry.report);
    data.insert(QStringLiteral("error"), entry.error);
    // Keyed by source, so storing the same entry again replaces it.
    m_settings.WriteStr(QLatin1String(kSection), entry.source,
                        QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)));
}

FilterListEntry *FilterListManager::find(const QString &source) {
    for (FilterListEntry &entry : m_entries)
        if (entry.source == source) return &entry;
    return nullptr;
}

bool FilterListManager::add(const QString &text, QString *error) {
    const QString source = text.trimmed();
    // error may be null, in which case only false is returned.
    const auto fail = [error](const QString &reason) {
        if (error) *error = reason;
        return false;
    };
    if (source.isEmpty()) return fail(Msg("CKR_FilterListNotAList"));
    // Text without "://" is taken as a local path.
    const bool isFile = !source.contains(QLatin1String("://"));
    // An address is only checked here; its download and any failure come later through onReply.
    if (!isFile && !acceptableAddress(source)) return fail(Msg("CKR_FilterListHttpsOnly"));
    QByteArray bytes;
    if (isFile) {
        const FileContents contents = ReadRegularFile(source, kMaxListBytes);
        if (!contents.ok()) return fail(contents.reason);
        // The file is read and checked before an entry exists, so a bad file adds nothing.
        if (!plausibleListText(*contents.bytes)) return fail(Msg("CKR_FilterListNotAList"));
        bytes = *contents.bytes;
    }
    // A known source is not added twice, but it is read or fetched again.
    if (!find(source)) {
        FilterListEntry entry;
        entry.source = source;
        m_entries << entry;
        store(entry);
    }
    if (isFile) takeText(source, bytes);
    else fetch(*find(source));
    Q_EMIT entriesChanged();
    return true;
}

void FilterListManager::remove(const QString &source) {
    // An unknown source does nothing. Otherwise the stored value and the text file are deleted,
    // and recompile rebuilds without them.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).source != source) continue;
        m_entries.removeAt(i);
        m_settings.hive().deleteValue(m_settings.keyPath(QLatin1String(kSection)), source);
        QFile::remove(textPath(source));
        Q_EMIT entriesChanged();
        recompile();
        return;
    }
}

void FilterListManager::start() {
    // A cache installed by loadCached skips this compile. refreshDue may still start updates,
    // which recompile.
    if (!m_cacheCurrent) recompile();
    refreshDue();
    m_schedule.start();
}

void FilterListManager::updateNow(const QString &source) {
    for (FilterListEntry &entry : m_entries) {
        // An empty source means every entry.
        if (!source.isEmpty() && entry.source != source) continue;
        if (!entry.isFile()) {
            fetch(entry);
            continue;
        }
        // Files are read synchronously. A failure records the error without recompiling, so the
        // last good text stays in use.
        const FileContents contents = ReadRegularFile(entry.source, kMaxListBytes);
        if (contents.ok() && plausibleListText(*contents.bytes)) {
            takeText(entry.source, *contents.bytes);
        } else {
            entry.error =
                Msg("CKR_FilterListFailed").arg(entry.source, contents.ok() ? Msg("CKR_FilterListNotAList") : contents.reason);
            store(entry);
            Q_EMIT entriesChanged();
        }
    }
    // Fetches started above keep the manager busy, so idle may come later from onReply or the
    // recompile.
    finishIfIdle();
}

void FilterListManager::refreshDue() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const FilterListEntry &entry : std::as_const(m_entries)) {
        // An entry with expiry 0 uses kDefaultExpiresHours. With 24, an entry updated at time T is
        // due from T + 24 h.
        const int hours = entry.expiresHours > 0 ? entry.expiresHours : kDefaultExpiresHours;
        bool due = !entry.updated.isValid() || entry.updated.addSecs(qint64(hours) * 3600) <= now;
        // A file is read again as soon as it changed.
        if (entry.isFile() && entry.updated.isValid()) due = due || QFileInfo(entry.source).lastModified() > entry.updated;
        if (due) updateNow(entry.source);
    }
}

void FilterListManager::fetch(FilterListEntry &entry) {
    // Created on first use and owned by the manager.
    if (!m_network) m_network = new QNetworkAccessManager(this);
    for (QNetworkReply *running : std::as_const(m_replies))
        if (running->property("source").toString() == entry.source) return;
    QNetworkRequest request{QUrl(entry.source)};
    // NoLessSafeRedirectPolicy refuses redirects from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // A transfer idle for 60 s is aborted.
    request.setTransferTimeout(60000);
    QNetworkReply *reply = m_network->get(request);
    reply->setProperty("source", entry.source);
    m_replies << reply;
    const QString source = entry.source;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // Aborted once more than kMaxListBytes have arrived; the abort ends the reply with an
        // error, which onReply records. The reply is the context, so the connection ends with it.
        if (received > kMaxListBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, source] { onReply(reply, source); });
}

void FilterListManager::onReply(QNetworkReply *reply, const QString &source) {
    // Dropped from the running list first, so the finishIfIdle calls below no longer count it.
    m_replies.removeAll(reply);
    reply->deleteLater();
    FilterListEntry *entry = find(source);
    // If the entry was removed during the download, the bytes are dropped.
    if (!entry) return finishIfIdle();
    // A failed reply's body is not read.
    const QByteArray bytes = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    if (reply->error() != QNetworkReply::NoError || !plausibleListText(bytes)) {
        entry->error =
            Msg("CKR_FilterListFailed")
                .arg(source, reply->error() != QNetworkReply::NoError ? reply->errorString() : Msg("CKR_FilterListNotAList"));
        store(*entry);
        Q_EMIT entriesChanged();
        return finishIfIdle();
    }
    takeText(source, bytes);
}

bool FilterListManager::takeText(const QString &source, const QByteArray &bytes) {
    FilterListEntry *entry = find(source);
    // A source removed meanwhile gets no file.
    if (!entry) return false;
    QDir().mkpath(m_folder);
    QSaveFile file(textPath(source));
    // QSaveFile keeps the previous text when any step fails; the error is stored and nothing is
    // recompiled.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        entry->error = Msg("CKR_FilterListFailed").arg(source, file.errorString());
        store(*entry);
        Q_EMIT entriesChanged();
        return false;
    }
    // The time is set only after a successful save, and refreshDue measures expiry from it.
    entry->updated = QDateTime::currentDateTimeUtc();
    entry->error.clear();
    store(*entry);
    recompile();
    return true;
}

void FilterListManager::recompile() {
    // Calls made during a conversion collapse into one more run afterwards.
    if (m_compiling) {
        m_compileAgain = true;
        return;
    }
    m_compiling = true;
    m_compileAgain = false;
    // The sources and the cache path are copied on this thread, so the worker never reads
    // m_entries.
    QThread *worker = QThread::create([this, sources = sourcesAndPaths(), cache = cachePath()] {
        QDir().mkpath(QFileInfo(cache).path());
        auto result = std::make_shared<CompileResult>(compileTexts(sources, cache));
        // Queued to this object, so the results are applied on its thread.
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                m_compiling = false;
                for (const ListStats &stats : std::as_const(result->stats)) {
                    FilterListEntry *entry = find(stats.source);
                    // An entry whose text could not be read keeps its previous title, report and
                    // error.
                    if (!entry || !stats.read) continue;
                    if (!stats.looksLikeList) {
                        entry->error = Msg("CKR_FilterListFailed").arg(stats.source, Msg("CKR_FilterListNotAList"));
                    } else {
                        entry->title = stats.title;
                        entry->expiresHours = stats.expiresHours;
                        entry->report = reportText(stats);
                    }
                    store(*entry);
                }
                // The statistics are kept, but this run's lists are dropped; m_compiling is
                // already false, so the new run starts from the current entries.
                if (m_compileAgain) {
                    recompile();
                    return;
                }
                // Lists are installed only from a run that no later call has made stale.
                m_compiled = result->lists;
                Q_EMIT entriesChanged();
                Q_EMIT compiledChanged(m_compiled);
                finishIfIdle();
            },
            Qt::QueuedConnection);
    });
    // The parent lets the destructor find and wait for the thread; deleteLater frees it when it
    // finishes.
    worker->setParent(this);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start(QThread::LowPriority);
}

void FilterListManager::finishIfIdle() {
    // Emitted only when busy() reports nothing pending.
    if (!busy()) Q_EMIT idle();
}

}  // namespace ondrel
