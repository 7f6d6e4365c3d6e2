// The site icons: the icon each page showed, kept in its own SQLite file between runs, found
// for the page itself or else for its site.

#include "favorites/SiteIcons.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

using namespace ondrel;

namespace {

// A square ARGB32 image of one colour, 16 pixels wide unless given a size.
QImage solid(QColor color, int size = 16) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// The icon is rendered at 16 by 16 and its middle pixel is read, so colours compare alike whatever
// size was stored; keptBetweenRuns stores 32 pixels.
QRgb centre(const QIcon &icon) { return icon.pixmap(16, 16).toImage().pixel(8, 8); }

}  // namespace

class SiteIconsTest : public QObject {
    Q_OBJECT

    QString path() const { return QDir::homePath() + QStringLiteral("/site-icons/siteicons.sqlite"); }

private Q_SLOTS:
    // Removing the store file gives each test, and each data row, an empty store; files moved
    // aside by damagedFileIsMovedAside are not removed.
    void init() { QFile::remove(path()); }

    void lookup_data() {
        QTest::addColumn<QString>("asked");
        // The expected colour 0 stands for a null icon.
        QTest::addColumn<QRgb>("expected");  // 0: no icon
        QTest::newRow("the page itself") << "https://news.example/today" << QColor(Qt::red).rgb();
        // The fragment is ignored when the page address is looked up.
        QTest::newRow("its fragment does not count") << "https://news.example/today#top" << QColor(Qt::red).rgb();
        QTest::newRow("a page of its own") << "https://news.example/sport" << QColor(Qt::blue).rgb();
        // The host is matched without regard to case, and a site's fallback is the icon remembered
        // last for it: blue, because sport is remembered after today.
        QTest::newRow("another page of the site: the last seen") << "https://NEWS.example/weather" << QColor(Qt::blue).rgb();
        QTest::newRow("another site") << "https://other.example/" << QRgb(0);
        // Only web addresses get icons, so a file address and an empty address find none.
        QTest::newRow("not a web page") << "file:///tmp/today" << QRgb(0);
        QTest::newRow("nothing") << "" << QRgb(0);
    }
    void lookup() {
        QFETCH(QString, asked);
        QFETCH(QRgb, expected);
        SiteIcons icons(path());
        QVERIFY(icons.isPersistent());
        icons.Remember(QStringLiteral("https://news.example/today"), QStringLiteral("https://news.example/red.png"),
                       solid(Qt::red));
        icons.Remember(QStringLiteral("https://news.example/sport"), QStringLiteral("https://news.example/blue.ico"),
                       solid(Qt::blue));
        const QIcon icon = icons.IconOfPage(asked);
        QCOMPARE(icon.isNull(), expected == 0);
        if (expected) QCOMPARE(centre(icon), expected);
    }

    // Three calls record nothing: a null image, a page that is not a web page, and an empty icon
    // address; no iconStored signal fires for them.
    void whatIsNotRecorded() {
        SiteIcons icons(path());
        QSignalSpy stored(&icons, &SiteIcons::iconStored);
        icons.Remember(QStringLiteral("https://a.example/"), QStringLiteral("https://a.example/favicon.ico"), QImage());
        icons.Remember(QStringLiteral("about:blank"), QStringLiteral("https://a.example/favicon.ico"), solid(Qt::red));
        icons.Remember(QStringLiteral("https://a.example/"), QString(), solid(Qt::red));
        QCOMPARE(stored.count(), 0);
        QVERIFY(icons.IconOfPage(QStringLiteral("https://a.example/")).isNull());
        icons.Remember(QStringLiteral("https://A.example/x"), QStringLiteral("https://a.example/favicon.ico"), solid(Qt::green));
        QCOMPARE(stored.count(), 1);
        // The signal names the host lower-cased, although it was given as "A.example".
        QCOMPARE(stored.first().first().toString(), QStringLiteral("a.example"));
        // IconAt finds an icon by its own address rather than by a page's.
        QCOMPARE(centre(icons.IconAt(QStringLiteral("https://a.example/favicon.ico"))), QColor(Qt::green).rgb());
    }

    // What one run learnt, the next run (or another process) knows.
    void keptBetweenRuns() {
        {
            // The inner scope destroys the first store before the second one opens the same file.
            SiteIcons first(path());
            first.Remember(QStringLiteral("http://kept.example/a"), QStringLiteral("http://kept.example/favicon.ico"),
                           solid(Qt::red, 32));
        }
        SiteIcons second(path());
        QVERIFY(second.isPersistent());
        const QIcon icon = second.IconOfPage(QStringLiteral("http://kept.example/b"));
        QVERIFY(!icon.isNull());
        QCOMPARE(centre(icon), QColor(Qt::red).rgb());
    }

    // A file that is no store is moved aside, never deleted, and a new one takes its place.
    void damagedFileIsMovedAside() {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile damaged(path());
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // 4096 'x' bytes are not a valid SQLite file.
        damaged.write(QByteArray(4096, 'x'));
        damaged.close();
        SiteIcons icons(path());
        QVERIFY(icons.isPersistent());
        icons.Remember(QStringLiteral("https://a.example/"), QStringLiteral("https://a.example/i.png"), solid(Qt::red));
        QVERIFY(!icons.IconOfPage(QStringLiteral("https://a.example/")).isNull());
        const QStringList aside =
            QDir(QFileInfo(path()).absolutePath()).entryList({QStringLiteral("siteicons.sqlite.damaged-*")});
        QCOMPARE(aside.size(), 1);
        QFile kept(QFileInfo(path()).absolutePath() + QLatin1Char('/') + aside.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray(4096, 'x'));
    }

    void withoutAFileInMemory() {
        // The braces avoid the most vexing parse: with parentheses, QString() would declare a
        // function rather than build an object.
        SiteIcons icons{QString()};
        QVERIFY(!icons.isPersistent());
        icons.Remember(QStringLiteral("https://a.example/"), QStringLiteral("https://a.example/i.png"), solid(Qt::red));
        // An empty path gives a store that is not persistent, yet lookup by site still works in
        // memory.
        QCOMPARE(centre(icons.IconOfPage(QStringLiteral("https://a.example/other"))), QColor(Qt::red).rgb());
    }
};

ONDREL_TEST_MAIN(SiteIconsTest)
#include "tst_site_icon_store.moc"
