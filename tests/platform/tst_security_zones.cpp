// The zone map's rules for addresses nobody mapped, numeric addresses kept as ranges, and the
// zones' display names as the status bar shows them.

#include "platform/RegistryHive.h"
#include "platform/TkrSecurity.h"
#include "platform/ZoneMap.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ondrel;

// Each test function gets a fresh, empty hive from init(), so no mapping carries over between
// tests.
class SecurityZonesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<RegistryHive> m_hive;
    // Counts the hives made, giving each test its own file name in the shared temporary directory.
    int m_made = 0;

private Q_SLOTS:
    void init() {
        // The reset destroys the old hive before the new one is constructed, so two hives are
        // never open at once.
        m_hive.reset();
        m_hive = std::make_unique<RegistryHive>(m_dir.filePath(QStringLiteral("registry-%1.sqlite").arg(++m_made)));
    }

    void unmappedAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("zone");
        QTest::newRow("local file") << "file:///home/a.html" << int(ZoneMap::LocalMachine);
        QTest::newRow("host without dot") << "http://intranet/start" << int(ZoneMap::Intranet);
        QTest::newRow("localhost") << "http://localhost:8080/" << int(ZoneMap::Intranet);
        QTest::newRow("10/8") << "http://10.1.2.3/" << int(ZoneMap::Intranet);
        QTest::newRow("172.16/12") << "https://172.31.255.1/" << int(ZoneMap::Intranet);
        QTest::newRow("just past 172.16/12") << "https://172.32.0.1/" << int(ZoneMap::Internet);
        QTest::newRow("192.168/16") << "http://192.168.0.10:81/x" << int(ZoneMap::Intranet);
        QTest::newRow("loopback address") << "http://127.0.0.1:5000/" << int(ZoneMap::Internet);
        QTest::newRow("IPv6 unique local") << "http://[fd12::1]/" << int(ZoneMap::Intranet);
        QTest::newRow("IPv6 loopback") << "http://[::1]/" << int(ZoneMap::Internet);
        QTest::newRow("dotted name") << "https://www.example.com/" << int(ZoneMap::Internet);
        QTest::newRow("about") << "about:blank" << int(ZoneMap::Internet);
        QTest::newRow("garbage") << "%%%" << int(ZoneMap::Internet);
    }

    void unmappedAddresses() {
        QFETCH(QString, address);
        QFETCH(int, zone);
        // The zone is compared as int because the data column holds ints; a fresh ZoneMap over the
        // hive is used for each row.
        QCOMPARE(int(ZoneMap(*m_hive).ZoneOf(address)), zone);
    }

    // A pattern whose host holds a blank or a control character, or whose scheme is none, names
    // no site and is refused,
    // so that no key is stored that the zone's list could not give back (found by fuzzing).
    void patternsWithBlanksInTheHostAreRefused() {
        ZoneMap zones(*m_hive);
        for (const char *pattern : {"ht :ht4127.0.0:tp:", "http://a b.test/", "tab\there.test", "x\x01y.test"})
            QVERIFY2(!zones.SetZoneMapping(ZoneMap::Restricted, QString::fromLatin1(pattern), true), pattern);
        // Each refused pattern must leave the zone's list empty, which shows that nothing was
        // stored.
        QVERIFY(zones.SitesIn(ZoneMap::Restricted).isEmpty());
        // Blanks at the ends are accepted and dropped. A pattern without a scheme comes back from
        // SitesIn as a wildcard over the host.
        QVERIFY(zones.SetZoneMapping(ZoneMap::Restricted, QStringLiteral(" spaced.test "), true));
        QCOMPARE(zones.SitesIn(ZoneMap::Restricted), QStringList{QStringLiteral("*.spaced.test")});
    }

    // A mapping wins over the intranet rule; numeric addresses go into ranges, per scheme, and
    // a range that maps nothing more goes.
    void mappingsWinAndNumericAddressesAreRanges() {
        ZoneMap zones(*m_hive);
        QVERIFY(zones.SetZoneMapping(ZoneMap::Restricted, QStringLiteral("http://localhost:8080/page"), true));
        QCOMPARE(zones.ZoneOf(QStringLiteral("http://localhost/")), ZoneMap::Restricted);
        QCOMPARE(zones.ZoneOf(QStringLiteral("https://localhost/")), ZoneMap::Intranet);

        QVERIFY(zones.SetZoneMapping(ZoneMap::Restricted, QStringLiteral("http://127.0.0.1:5000/a"), true));
        QVERIFY(zones.SetZoneMapping(ZoneMap::Trusted, QStringLiteral("https://127.0.0.1/"), true));
        QVERIFY(zones.SetZoneMapping(ZoneMap::Trusted, QStringLiteral("10.0.0.1"), true));
        const QString ranges = QLatin1String(ZoneMap::kRangesKey);
        QCOMPARE(m_hive->subKeyNames(ranges), (QStringList{QStringLiteral("Range1"), QStringLiteral("Range2")}));
        QCOMPARE(m_hive->readString(ranges + QStringLiteral("\\Range1"), QStringLiteral(":Range")), QStringLiteral("127.0.0.1"));
        QCOMPARE(zones.ZoneOf(QStringLiteral("http://127.0.0.1:9/")), ZoneMap::Restricted);
        QCOMPARE(zones.ZoneOf(QStringLiteral("https://127.0.0.1/")), ZoneMap::Trusted);
        QCOMPARE(zones.ZoneOf(QStringLiteral("ftp://10.0.0.1/")), ZoneMap::Trusted);
        QCOMPARE(zones.ZoneOf(QStringLiteral("http://127.0.0.2/")), ZoneMap::Internet);

        // Removing from another zone than the address's changes nothing.
        QVERIFY(!zones.SetZoneMapping(ZoneMap::Trusted, QStringLiteral("http://127.0.0.1/"), false));
        // Removing the http mapping leaves Range1 in place, because its https mapping remains.
        QVERIFY(zones.SetZoneMapping(ZoneMap::Restricted, QStringLiteral("http://127.0.0.1/"), false));
        QCOMPARE(zones.ZoneOf(QStringLiteral("http://127.0.0.1/")), ZoneMap::Internet);
        QVERIFY(zones.SetZoneMapping(ZoneMap::Trusted, QStringLiteral("https://127.0.0.1/"), false));
        QCOMPARE(m_hive->subKeyNames(ranges), QStringList{QStringLiteral("Range2")});
        // A new range takes the first free number.
        QVERIFY(zones.SetZoneMapping(ZoneMap::Intranet, QStringLiteral("http://[::1]:80/"), true));
        QCOMPARE(zones.ZoneOf(QStringLiteral("http://[::1]/")), ZoneMap::Intranet);
        // [::1] reuses the freed number 1 rather than taking 3.
        QCOMPARE(m_hive->subKeyNames(ranges), (QStringList{QStringLiteral("Range1"), QStringLiteral("Range2")}));
        // A wildcard in front of a numeric address is refused.
        QVERIFY(!zones.SetZoneMapping(ZoneMap::Intranet, QStringLiteral("*.10.0.0.1"), true));
    }

    // The sites of a zone come back as patterns that remove them again.
    void sitesOfAZoneRoundTrip() {
        ZoneMap zones(*m_hive);
        // The mix covers a scheme with a host, wildcards, a bare dotless host, a numeric address
        // with a scheme, and a bracketed IPv6 address.
        const QStringList restricted{QStringLiteral("http://bad.example.com"), QStringLiteral("*.ads.example.com"),
                                     QStringLiteral("*.tracker.test"),         QStringLiteral("intranet"),
                                     QStringLiteral("https://127.0.0.1"),      QStringLiteral("[fd00::1]")};
        for (const QString &site : restricted) QVERIFY2(zones.SetZoneMapping(ZoneMap::Restricted, site, true), qPrintable(site));
        QVERIFY(zones.SetZoneMapping(ZoneMap::Trusted, QStringLiteral("https://bank.example.com"), true));
        QStringList listed = zones.SitesIn(ZoneMap::Restricted);
        // Compared as sets, since the test relies on no order of the listed sites.
        QCOMPARE(QSet<QString>(listed.begin(), listed.end()), QSet<QString>(restricted.begin(), restricted.end()));
        QCOMPARE(zones.SitesIn(ZoneMap::Trusted), QStringList{QStringLiteral("https://bank.example.com")});
        // std::as_const keeps the Qt list from detaching during the range-for.
        for (const QString &site : std::as_const(listed))
            QVERIFY2(zones.SetZoneMapping(ZoneMap::Restricted, site, false), qPrintable(site));
        QCOMPARE(zones.SitesIn(ZoneMap::Restricted), QStringList());
        QCOMPARE(zones.ZoneOf(QStringLiteral("http://x.ads.example.com/")), ZoneMap::Internet);
        // Removing every Restricted site leaves the Trusted mapping untouched.
        QCOMPARE(zones.ZoneOf(QStringLiteral("https://bank.example.com/")), ZoneMap::Trusted);
    }

    void displayNamesAndTheAssignedAddress() {
        TkrSecurity security(*m_hive);
        // Before any AssignURL the address is about:blank and the zone is 3, Internet.
        QCOMPARE(security.URL(), QStringLiteral("about:blank"));
        QCOMPARE(security.ZoneIndex(), 3);
        QCOMPARE(security.ZoneDisplayName(), QStringLiteral("Internet"));
        QCOMPARE(security.DisplayNameOf(4), QStringLiteral("Restricted sites"));
        // Valid indices stop at 4; 5 and -1 both give an empty name.
        QCOMPARE(security.DisplayNameOf(5), QString());
        QCOMPARE(security.DisplayNameOf(-1), QString());
        // Names kept in the hive, as another language's system gives them, win.
        QVERIFY(m_hive->writeString(QLatin1String(TkrSecurity::kZonesKey) + QStringLiteral("\\2"), QStringLiteral("DisplayName"),
                                    QStringLiteral("Vertrauenswürdige Sites")));
        QVERIFY(security.SetZoneMapping(2, QStringLiteral("https://bank.example/"), true));
        security.AssignURL(QStringLiteral("https://bank.example/login"));
        QCOMPARE(security.ZoneIndex(), 2);
        QCOMPARE(security.ZoneDisplayName(), QStringLiteral("Vertrauenswürdige Sites"));
        // Index 7 names no zone, so the mapping is refused.
        QVERIFY(!security.SetZoneMapping(7, QStringLiteral("https://bank.example/"), true));
    }
};

QTEST_GUILESS_MAIN(SecurityZonesTest)
#include "tst_security_zones.moc"
