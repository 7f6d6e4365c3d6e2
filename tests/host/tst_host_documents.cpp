// What the host learns of a page's documents from the real engine: completion of frames at any
// depth (other sites' frames too) before the top document's, window.status as status text, and
// the page's properties box filled from what the server sent.

#include "HostTestSupport.h"
#include "host/PageProperties.h"
#include "i18n/Messages.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>

using namespace ondrel;
using ondrel::test::CannedResponse;
using ondrel::test::holdsFor;
using ondrel::test::navigateAndWait;
using ondrel::test::pageScript;
using ondrel::test::TestHttpServer;

namespace {

// One OnDocumentComplete report, kept in arrival order: whether it was for the top document, and
// the address it carried.
struct Completion {
    bool top;
    QString url;
};

}  // namespace

// Every page comes from one loopback server; reaching it under the name localhost instead of the
// name url() uses gives a second site.
class HostDocumentsTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;

    QUrl url(const QString &path) const { return m_server.url(path); }
    // The same server under another name: another site.
    QUrl otherSite(const QString &path) const {
        return QUrl(QStringLiteral("http://localhost:%1%2").arg(m_server.port()).arg(path));
    }

private Q_SLOTS:
    // Registers every page once, before any test runs. /nest.html holds two frame chains:
    // other-site mid → other-site inner, and same-mid → deep → inner on this site. That is five
    // frame documents below the top.
    void initTestCase() {
        QVERIFY(m_server.listen());
        // mid holds the other site's address of /inner.html, which /mid.html embeds below.
        const QByteArray mid = otherSite(QStringLiteral("/inner.html")).toString().toUtf8();
        m_server.setPage(QStringLiteral("/nest.html"), "<title>nest</title><iframe src='" +
                                                           otherSite(QStringLiteral("/mid.html")).toString().toUtf8() +
                                                           "'></iframe><iframe src='/same-mid.html'></iframe>");
        m_server.setPage(QStringLiteral("/mid.html"), "<title>mid</title><iframe src='" + mid + "'></iframe>");
        m_server.setPage(QStringLiteral("/same-mid.html"), "<title>same mid</title><iframe src='/deep.html'></iframe>");
        m_server.setPage(QStringLiteral("/deep.html"), "<title>deep</title><iframe src='/inner.html'></iframe>");
        // The innermost document loads slowly, so the frames around it wait for it.
        m_server.setResponse(QStringLiteral("/inner.html"), CannedResponse{200, "text/html", "<title>inner</title>inner", 300});
        // The page sets window.status while it is parsed. Its frame, from the other site, sets its
        // own status 200 ms after loading, so that report arrives later.
        m_server.setPage(QStringLiteral("/status.html"),
                         "<title>status</title><script>window.status = 'from the page';</script>"
                         "<iframe src='" +
                             otherSite(QStringLiteral("/status-frame.html")).toString().toUtf8() + "'></iframe>");
        m_server.setPage(QStringLiteral("/status-frame.html"),
                         "<script>setTimeout(function() { window.status = 'from a frame'; }, 200);</script>");
        // A capturing message listener counts every message the window receives. The single
        // same-site frame is enough to show whether frame reports reach the page as messages.
        m_server.setPage(QStringLiteral("/listener.html"),
                         "<title>listener</title><script>window.messages = 0;"
                         "window.addEventListener('message', function() { window.messages++; }, true);</script>"
                         "<iframe src='/a.html'></iframe>");
        m_server.setPage(QStringLiteral("/a.html"), "<title>A</title>A");
        // Declares a koi8-r charset and a Last-Modified header, with no delay. The properties test
        // reads both back from the box.
        m_server.setResponse(QStringLiteral("/dated.html"), CannedResponse{200,
                                                                           "text/html; charset=koi8-r",
                                                                           "<title>Dated</title><p>twelve bytes</p>",
                                                                           0,
                                                                           {{"Last-Modified", "Wed, 21 Oct 2015 07:28:00 GMT"}}});
        // No Last-Modified header, so the box should report the modified date as not available.
        m_server.setPage(QStringLiteral("/undated.html"), "<title>Undated</title>");
    }

    // Frames of every depth, of this site and of another, complete before the top document.
    void framesCompleteAtAnyDepthBeforeTheTop() {
        TkrWebBrowser host;
        QList<Completion> completions;
        host.OnDocumentComplete = [&](TZTBaseWB *, bool top, const QString &u) { completions.append({top, u}); };
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/nest.html"))));
        // This is the count at the moment navigateAndWait returns. holdsFor then checks that it
        // stays there, so the top report is the last one.
        const qsizetype reported = completions.size();
        QVERIFY(holdsFor([&] { return completions.size() == reported; }));  // nothing comes after the top document
        QStringList frames;
        int tops = 0;
        // A frame report is accepted only while tops is still 0, so every frame must report before
        // the top document. The top report must carry /nest.html.
        for (const Completion &c : std::as_const(completions)) {
            if (c.top) {
                ++tops;
                QCOMPARE(c.url, url(QStringLiteral("/nest.html")).toString());
            } else {
                QCOMPARE(tops, 0);
                frames << c.url;
            }
        }
        QCOMPARE(tops, 1);
        // Both lists are sorted because the two chains may finish in either order. inner.html
        // appears twice, once under each site name. An exact list compare also rejects a missing
        // or repeated report.
        frames.sort();
        QStringList expected{otherSite(QStringLiteral("/mid.html")).toString(),
                             otherSite(QStringLiteral("/inner.html")).toString(),
                             url(QStringLiteral("/same-mid.html")).toString(), url(QStringLiteral("/deep.html")).toString(),
                             url(QStringLiteral("/inner.html")).toString()};
        expected.sort();
        QCOMPARE(frames, expected);
    }

    // The frames' reports are the program's own: the page's listeners never see them.
    void framesReportsStayHiddenFromThePage() {
        TkrWebBrowser host;
        int frames = 0;
        // Counts only frame reports; top reports add 0.
        host.OnDocumentComplete = [&](TZTBaseWB *, bool top, const QString &) { frames += top ? 0 : 1; };
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/listener.html"))));
        // listener.html has exactly one frame, /a.html, so exactly one frame report is expected.
        QCOMPARE(frames, 1);
        // The page's capturing listener saw no message, so the frame's report never reached the
        // page as a message.
        QCOMPARE(pageScript(host, QStringLiteral("window.messages")).toInt(), 0);
        // A page posting a look-alike report is not taken for a frame.
        pageScript(host, QStringLiteral("window.postMessage({ ondrel: 'x', frame: 'http://fake/' }, '*'); 1"));
        // No new frame report may appear during the 300 window holdsFor watches.
        QVERIFY(holdsFor([&] { return frames == 1; }, 300));
        // The page's own listener does get the posted message. This shows the check above passes
        // because the host ignored the message, not because the message never went out.
        QTRY_COMPARE(pageScript(host, QStringLiteral("window.messages")).toInt(), 1);
    }

    // window.status set by the page and by a frame of another site becomes the status text,
    // and reads back in the page.
    void windowStatusBecomesStatusText() {
        TkrWebBrowser host;
        QStringList status;
        host.OnStatusTextChange = [&](TZTBaseWB *, const QString &text) { status << text; };
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/status.html"))));
        // The page and the frame set status at different times, so each is awaited separately, for
        // up to 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(status.contains(QStringLiteral("from the page")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(status.contains(QStringLiteral("from a frame")), 20000);
        // Reading window.status in the top page gives the page's own value, not the frame's later
        // one.
        QCOMPARE(pageScript(host, QStringLiteral("window.status")).toString(), QStringLiteral("from the page"));
        // The C++ "\\n" reaches the script as a JavaScript "\n" escape, a real line break. The
        // status text arrives with it turned into a space.
        pageScript(host, QStringLiteral("window.status = 'line one\\nline two'; 1"));
        QTRY_VERIFY(status.contains(QStringLiteral("line one line two")));
        pageScript(host, QStringLiteral("window.status = 'x'.repeat(5000); 1"));
        // A 5000-character status is reported cut to 1024 characters.
        QTRY_VERIFY(status.last().size() == 1024);
    }

    // DocumentDateTime takes a date text and the moment it was asked, in ms since the epoch. A
    // date that lies only 500 ms before that moment gives an invalid result. So does text that is
    // not a date, or no text at all.
    void documentDates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("askedAt");
        QTest::addColumn<bool>("known");
        // Built without a time zone, so this is local wall time. It is the same instant as the
        // expected result below.
        const QDateTime when(QDate(2015, 10, 21), QTime(7, 28));
        QTest::newRow("server's date") << QStringLiteral("10/21/2015 07:28:00") << QDateTime::currentMSecsSinceEpoch() << true;
        QTest::newRow("the moment of asking") << QStringLiteral("10/21/2015 07:28:00") << when.toMSecsSinceEpoch() + 500 << false;
        QTest::newRow("not a date") << QStringLiteral("yesterday") << qint64(0) << false;
        QTest::newRow("empty") << QString() << qint64(0) << false;
    }

    void documentDates() {
        QFETCH(QString, text);
        QFETCH(qint64, askedAt);
        QFETCH(bool, known);
        const QDateTime time = DocumentDateTime(text, askedAt);
        QCOMPARE(time.isValid(), known);
        // QDateTime comparison is by instant: the text "10/21/2015 07:28:00" must come back as
        // 07:28 local time.
        if (known) QCOMPARE(time, QDateTime(QDate(2015, 10, 21), QTime(7, 28)));
    }

    // The box of a served page shows what the server sent.
    void propertiesOfAServedPage() {
        TkrWebBrowser host;
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/dated.html"))));
        // CmdProperties returns true and opens the box as a child of the host, which is why
        // findChild finds it.
        QCOMPARE(host.ExecWB(WebEngine::CmdProperties, 0).toBool(), true);
        auto *box = host.findChild<PagePropertiesDialog *>();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        // The type comes from the response and may arrive after the box opens, so the test waits.
        // The charset parameter is dropped: "text/html; charset=koi8-r" shows as "text/html".
        QTRY_COMPARE_WITH_TIMEOUT(box->Value(QStringLiteral("type")), QStringLiteral("text/html"), 20000);
        QCOMPARE(box->Value(QStringLiteral("title")), QStringLiteral("Dated"));
        QCOMPARE(box->Value(QStringLiteral("address")), url(QStringLiteral("/dated.html")).toString());
        // The charset from the header is shown upper-cased: koi8-r becomes KOI8-R.
        QCOMPARE(box->Value(QStringLiteral("encoding")), QStringLiteral("KOI8-R"));
        // The size is the body's byte count. It is formatted with the current locale and put in
        // place of %s in the CKR_PropSizeBytes message.
        const qint64 bytes = QByteArray("<title>Dated</title><p>twelve bytes</p>").size();
        QCOMPARE(box->Value(QStringLiteral("size")),
                 Msg("CKR_PropSizeBytes").replace(QStringLiteral("%s"), QLocale().toString(bytes)));
        // The GMT Last-Modified value is shown converted to local time, in the locale's long
        // format.
        const QDateTime modified = QDateTime(QDate(2015, 10, 21), QTime(7, 28), Qt::UTC).toLocalTime();
        QCOMPARE(box->Value(QStringLiteral("modified")), QLocale().toString(modified, QLocale::LongFormat));
        // A served page has no creation date. The http address shows as HTTP and not encrypted.
        QCOMPARE(box->Value(QStringLiteral("created")), Msg("CKR_PropNotAvailable"));
        QCOMPARE(box->Value(QStringLiteral("protocol")), QStringLiteral("HTTP"));
        QCOMPARE(box->Value(QStringLiteral("security")), Msg("CKR_PropNotEncrypted"));
        // The box is saved as a picture only when ONDREL_PICTURES names a folder.
        if (const QString folder = qEnvironmentVariable("ONDREL_PICTURES"); !folder.isEmpty())
            box->grab().save(folder + QStringLiteral("/properties.png"));

        // Asked again, the same box shows the page it is now on.
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/undated.html"))));
        // Asking again reuses the box: there is still one dialog, and the old pointer still reads
        // the new page's values.
        host.ExecWB(WebEngine::CmdProperties, 0);
        QCOMPARE(host.findChildren<PagePropertiesDialog *>().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(box->Value(QStringLiteral("title")), QStringLiteral("Undated"), 20000);
        // This page declares no charset, and its encoding reads UTF-8.
        QTRY_COMPARE_WITH_TIMEOUT(box->Value(QStringLiteral("encoding")), QStringLiteral("UTF-8"), 20000);
        // Without a Last-Modified header, the modified date falls back to the not-available
        // message.
        QCOMPARE(box->Value(QStringLiteral("modified")), Msg("CKR_PropNotAvailable"));
    }

    // A local file: its size and dates come from the file itself.
    void propertiesOfALocalFile() {
        // The temporary folder and the page in it are removed when the test returns.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.html"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray body = "<title>Local</title><p>a local page</p>";
        file.write(body);
        // Closed before loading so all bytes are on disk and the file's modified time is final.
        file.close();
        TkrWebBrowser host;
        QVERIFY(navigateAndWait(host, QUrl::fromLocalFile(path)));
        host.ExecWB(WebEngine::CmdProperties, 0);
        auto *box = host.findChild<PagePropertiesDialog *>();
        QVERIFY(box);
        QTRY_COMPARE_WITH_TIMEOUT(box->Value(QStringLiteral("type")), QStringLiteral("text/html"), 20000);
        // The size is the bytes written: 39 for this body, formatted with the locale.
        QCOMPARE(box->Value(QStringLiteral("size")),
                 Msg("CKR_PropSizeBytes").replace(QStringLiteral("%s"), QLocale().toString(body.size())));
        // The date comes from the file system's modified time, not from any header.
        QCOMPARE(box->Value(QStringLiteral("modified")), QLocale().toString(QFileInfo(path).lastModified(), QLocale::LongFormat));
        QCOMPARE(box->Value(QStringLiteral("protocol")), QStringLiteral("FILE"));
    }

    // A page without a document shows what the host knows and says the rest is not there.
    void propertiesOfAnEmptyPage() {
        TkrWebBrowser host;
        // Nothing was ever loaded, yet the command still opens the box.
        host.ExecWB(WebEngine::CmdProperties, 0);
        auto *box = host.findChild<PagePropertiesDialog *>();
        QVERIFY(box);
        // The host has no document, so type and size both show the not-available message.
        QCOMPARE(box->Value(QStringLiteral("type")), Msg("CKR_PropNotAvailable"));
        QCOMPARE(box->Value(QStringLiteral("size")), Msg("CKR_PropNotAvailable"));
    }
};

ONDREL_TEST_MAIN(HostDocumentsTest)
#include "tst_host_documents.moc"
