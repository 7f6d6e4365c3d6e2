#include "SiteIcons.h"

#include "platform/FileLock.h"
#include "platform/Sqlite.h"
#include "platform/StoreFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QStandardPaths>
#include <QUrl>

namespace ondrel {

namespace {

const char *const kSchema =
    "CREATE TABLE IF NOT EXISTS icons(url TEXT PRIMARY KEY, image BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS pages(url TEXT PRIMARY KEY, host TEXT NOT NULL, icon TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS pages_host ON pages(host);";

// The pages remembered at most; the oldest go first, and icons no page names go with them.
constexpr int kMaxPages = 20000;
constexpr int kWritesBetweenPrunes = 200;
constexpr int kLargestIcon = 256 * 1024;  // bytes of an encoded icon; larger ones are not kept

// A web page's address as the icons know it: without its fragment.
QString pageKey(QUrl url) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) return QString();
    url.setFragment(QString());
    return url.toString(QUrl::FullyEncoded);
}
QString pageKey(const QString &pageUrl) { return pageKey(QUrl(pageUrl)); }

QString hostOf(const QUrl &url) { return url.host().toLower(); }
QString hostOf(const QString &pageUrl) { return hostOf(QUrl(pageUrl)); }

}  // namespace

SiteIcons::SiteIcons(const QString &filePath, QObject *parent) : QObject(parent) {
    if (filePath.isEmpty()) {
        openInMemory();
        return;
    }
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    if (open(filePath)) return;
    // Only one process moves a damaged file aside; the others then find the new one.
    FileLock lock(filePath + QStringLiteral(".lock"));
    lock.lock(60000);
    if (open(filePath)) return;
    if (QFileInfo::exists(filePath)) MoveDamagedFileAside(filePath);
    if (!open(filePath)) openInMemory();
}

SiteIcons::~SiteIcons() { close(); }

QString SiteIcons::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/ondrel/siteicons.sqlite");
}

bool SiteIcons::open(const QString &path) {
    close();
    m_db = OpenDurableStore(path, 3000);
    // The icons can be fetched again: a lost last write costs nothing, a sync per page would.
    if (!m_db || !SqlExec(m_db, "PRAGMA synchronous=NORMAL") || !SqlExec(m_db, kSchema) ||
        !SqlExec(m_db, "SELECT count(*) FROM icons, pages LIMIT 1")) {
        close();
        return false;
    }
    m_persistent = true;
    prepareLookups();
    return true;
}

// A menu of a thousand entries asks for a thousand pages' icons as it opens.
void SiteIcons::prepareLookups() {
    m_pageIcon = std::make_unique<SqlStatement>(m_db, "SELECT icon FROM pages WHERE url = ?");
    m_siteIcon = std::make_unique<SqlStatement>(m_db, "SELECT icon FROM pages WHERE host = ? ORDER BY rowid DESC LIMIT 1");
}

void SiteIcons::openInMemory() {
    close();
    m_db = OpenMemoryStore();
    SqlExec(m_db, kSchema);
    m_persistent = false;
    prepareLookups();
}

void SiteIcons::close() {
    m_pageIcon.reset();
    m_siteIcon.reset();
    CloseStore(m_db);
    m_persistent = false;
}

void SiteIcons::Remember(const QString &pageUrl, const QString &iconUrl, const QImage &icon) {
    const QString page = pageKey(pageUrl);
    if (page.isEmpty() || iconUrl.isEmpty() || icon.isNull()) return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!icon.save(&buffer, "PNG") || png.size() > kLargestIcon) return;
    SqlQuery storeIcon(m_db, "INSERT OR REPLACE INTO icons(url, image) VALUES(?, ?)");
    SqlQuery storePage(m_db, "INSERT OR REPLACE INTO pages(url, host, icon) VALUES(?, ?, ?)");
    if (!storeIcon.bind(iconUrl).bind(png).run() || !storePage.bind(page).bind(hostOf(pageUrl)).bind(iconUrl).run()) return;
    m_decoded.insert(iconUrl, QIcon(QPixmap::fromImage(icon)));
    if (++m_writesSincePrune >= kWritesBetweenPrunes) prune();
    Q_EMIT iconStored(hostOf(pageUrl));
}

void SiteIcons::prune() {
    m_writesSincePrune = 0;
    const QByteArray oldPages =
        "DELETE FROM pages WHERE rowid <= (SELECT max(rowid) FROM pages) - " + QByteArray::number(kMaxPages);
    SqlQuery pages(m_db, oldPages.constData());
    pages.run();
    SqlQuery icons(m_db, "DELETE FROM icons WHERE url NOT IN (SELECT icon FROM pages)");
    icons.run();
    m_decoded.clear();
}

QString SiteIcons::iconUrlOfPage(const QString &pageUrl) const {
    const QUrl url(pageUrl);
    const QString page = pageKey(url);
    if (page.isEmpty() || !m_pageIcon || !m_siteIcon) return QString();
    {
        SqlQuery own = m_pageIcon->use();
        if (own.bind(page).next()) return own.text(0);
    }
    SqlQuery site = m_siteIcon->use();
    if (site.bind(hostOf(url)).next()) return site.text(0);
    return QString();
}

QIcon SiteIcons::IconOfPage(const QString &pageUrl) const {
    const QString iconUrl = iconUrlOfPage(pageUrl);
    return iconUrl.isEmpty() ? QIcon() : IconAt(iconUrl);
}

QIcon SiteIcons::IconAt(const QString &iconUrl) const {
    if (iconUrl.isEmpty()) return QIcon();
    if (const auto known = m_decoded.constFind(iconUrl); known != m_decoded.cend()) return *known;
    SqlQuery q(m_db, "SELECT image FROM icons WHERE url = ?");
    QIcon icon;
    if (q.bind(iconUrl).next()) {
        const QImage image = QImage::fromData(q.blob(0), "PNG");
        if (!image.isNull()) icon = QIcon(QPixmap::fromImage(image));
    }
    // Unknown addresses are asked again later: another process may fetch them meanwhile.
    if (!icon.isNull()) m_decoded.insert(iconUrl, icon);
    return icon;
}

}  // namespace ondrel
