#pragma once

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QString>

#include <memory>

class QImage;
struct sqlite3;

namespace ondrel {

class SqlStatement;

// The icons of the sites a person visited, kept between runs: each fetched icon by its
// address, and which page showed it. Favorites, the history and the links bar show a page's
// own icon from here, or else the icon last seen on its site. A small SQLite file of its own
// (the history's file holds only history tables); without a usable file it works in memory.
class SiteIcons : public QObject {
    Q_OBJECT
public:
    // An empty path keeps everything in memory.
    explicit SiteIcons(const QString &filePath, QObject *parent = nullptr);
    ~SiteIcons() override;
    SiteIcons(const SiteIcons &) = delete;
    SiteIcons &operator=(const SiteIcons &) = delete;

    static QString defaultPath();
    bool isPersistent() const { return m_persistent; }

    // Records the icon a page showed; a null icon or a page that is not a web address is
    // not recorded.
    void Remember(const QString &pageUrl, const QString &iconUrl, const QImage &icon);
    // The page's own icon, else the one last seen on its site; null when none is known.
    QIcon IconOfPage(const QString &pageUrl) const;
    // The icon fetched from that address; null when none is known.
    QIcon IconAt(const QString &iconUrl) const;

Q_SIGNALS:
    // An icon of a page of this site (lower-case host) was recorded.
    void iconStored(const QString &host);

private:
    bool open(const QString &path);
    void openInMemory();
    void close();
    QString iconUrlOfPage(const QString &pageUrl) const;
    void prune();
    void prepareLookups();

    sqlite3 *m_db = nullptr;
    std::unique_ptr<SqlStatement> m_pageIcon;  // a page's own icon
    std::unique_ptr<SqlStatement> m_siteIcon;  // the icon last seen on a site
    bool m_persistent = false;
    int m_writesSincePrune = 0;
    // Decoded icons by address, so that a menu of a thousand entries decodes each icon once.
    mutable QHash<QString, QIcon> m_decoded;
};

}  // namespace ondrel
