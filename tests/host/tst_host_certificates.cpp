// Certificate errors and the lock on the real engine, against https fixture servers of the
// test's own: a site whose certificate nothing trusts and one signed by a test authority
// that this test's profile trusts.

#include "HostTestSupport.h"
#include "host/CertificateErrors.h"
#include "i18n/Messages.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QApplication>
#include <QWebEngineProfile>

#include <memory>

using namespace ondrel;
using ondrel::test::holdsFor;
using ondrel::test::navigateAndWait;
using ondrel::test::pageScript;
using ondrel::test::TestHttpServer;
using ondrel::test::TlsIdentity;

namespace {

// Resolved to this machine by the engine (see main), but not a name it trusts as secure the
// way it trusts 127.0.0.1 and localhost: content from it is insecure content.
constexpr char kInsecureHost[] = "insecure.test";

// Reads an element's text by its id through page script; a missing element gives an empty string,
// so polling before the warning shows reads empty instead of failing.
QString elementText(TZTBaseWB &host, const char *id) {
    return pageScript(host, QStringLiteral("(function(e) { return e ? e.textContent : ''; })(document.getElementById('%1'))")
                                .arg(QLatin1String(id)))
        .toString();
}

// A warning page is recognised by its title element holding the localised certificate error title.
bool showsWarning(TZTBaseWB &host) { return elementText(host, "title") == Msg("CKR_CertErrorTitle"); }

// Clicks an element by its id through page script; the trailing true gives the script a plain
// result.
void click(TZTBaseWB &host, const char *id) {
    pageScript(host, QStringLiteral("document.getElementById('%1').click(); true").arg(QLatin1String(id)));
}

}  // namespace

// Three servers on this machine: plain http, https with a certificate nothing trusts, and https
// signed by the test authority, usable only when that authority was trusted.
class HostCertificatesTest : public QObject {
    Q_OBJECT

    TestHttpServer m_plain;    // http
    TestHttpServer m_bad;      // https with a certificate signed by itself
    TestHttpServer m_trusted;  // https signed by the trusted test authority
    // Set once in initTestCase; tests that need the trusted server skip when it is false.
    bool m_authorityTrusted = false;

    // A profile of its own: the exceptions a test makes are not seen by the next one, as in
    // a new run of the program.
    static std::unique_ptr<QWebEngineProfile> freshProfile() { return std::make_unique<QWebEngineProfile>(); }

    // Hosts built on the same profile share its certificate exceptions; one built on a fresh
    // profile does not.
    static std::unique_ptr<TkrWebBrowser> hostOn(QWebEngineProfile *profile) {
        auto host = std::make_unique<TkrWebBrowser>(nullptr, nullptr, profile);
        host->resize(800, 600);
        host->show();
        return host;
    }

    // A page whose title and body name it and which loads one image from the given address,
    // encoded fully before it goes into the src attribute.
    QByteArray imagePage(const QByteArray &title, const QUrl &image) const {
        return "<html><head><title>" + title + "</title></head><body><p>" + title + "</p><img src='" +
               image.toString(QUrl::FullyEncoded).toUtf8() + "'></body></html>";
    }

private Q_SLOTS:
    void initTestCase() {
        // A failure here is not fatal: the tests that need the trusted server skip instead.
        m_authorityTrusted = TestHttpServer::TrustTestAuthority();
        QVERIFY(m_plain.listen());
        QVERIFY(m_bad.listenTls(TlsIdentity::SelfSigned));
        QVERIFY(m_trusted.listenTls(TlsIdentity::Trusted));
        m_plain.setPage(QStringLiteral("/start"), "<html><head><title>Start</title></head><body>start</body></html>");
        m_plain.setPage(QStringLiteral("/to-proceed"), "<html><head><title>Forger</title></head><body></body></html>");
        m_plain.setResponse(
            QStringLiteral("/dot.gif"),
            {200, "image/gif", QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7")});
        m_bad.setPage(QStringLiteral("/page"),
                      "<html><head><title>Bad page</title></head><body>behind the warning</body></html>");
        m_bad.setPage(QStringLiteral("/other"), "<html><head><title>Other bad page</title></head><body>other</body></html>");
        // The plain server's image under the mapped host name, so the engine loads it from this
        // machine as insecure content.
        QUrl insecureImage = m_plain.url(QStringLiteral("/dot.gif"));
        insecureImage.setHost(QLatin1String(kInsecureHost));
        m_bad.setPage(QStringLiteral("/mixed"), imagePage("Bad and mixed", insecureImage));
        m_trusted.setPage(QStringLiteral("/secure"), "<html><head><title>Secure</title></head><body>fine</body></html>");
        m_trusted.setPage(QStringLiteral("/mixed"), imagePage("Mixed", insecureImage));
        // A trusted page loading an image from the untrusted server; since a subresource gets no
        // warning page, its outcome is written into the title for the test to read.
        m_trusted.setPage(QStringLiteral("/with-bad-image"),
                          "<html><head><title>Waiting</title></head><body><img id='i' src='" +
                              m_bad.url(QStringLiteral("/image.gif")).toString().toUtf8() +
                              "' onload=\"document.title='image loaded'\" onerror=\"document.title='image refused'\">"
                              "</body></html>");
    }

    // A link answers only when its address, apart from the fragment, is the warning's own and its
    // fragment carries the warning's nonce; proceed also needs an overridable error.
    void warningLinksAnswerOnlyTheirOwnAddressAndNonce_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("overridable");
        QTest::addColumn<int>("action");
        using A = CertificateWarning::Action;
        QTest::newRow("back") << "https://site.example/p?q=1#ondrel-certificate-back-N1" << true << int(A::GoBack);
        QTest::newRow("proceed") << "https://site.example/p?q=1#ondrel-certificate-proceed-N1" << true << int(A::Proceed);
        QTest::newRow("proceed when it may not")
            << "https://site.example/p?q=1#ondrel-certificate-proceed-N1" << false << int(A::None);
        QTest::newRow("another nonce") << "https://site.example/p?q=1#ondrel-certificate-proceed-N2" << true << int(A::None);
        QTest::newRow("another page") << "https://site.example/other#ondrel-certificate-proceed-N1" << true << int(A::None);
        QTest::newRow("another host") << "https://evil.example/p?q=1#ondrel-certificate-proceed-N1" << true << int(A::None);
        QTest::newRow("the page itself") << "https://site.example/p?q=1" << true << int(A::None);
    }

    void warningLinksAnswerOnlyTheirOwnAddressAndNonce() {
        QFETCH(QString, target);
        QFETCH(bool, overridable);
        QFETCH(int, action);
        CertificateWarning warning;
        warning.url = QUrl(QStringLiteral("https://site.example/p?q=1#top"));
        warning.overridable = overridable;
        warning.nonce = QStringLiteral("N1");
        // A default warning, with no address or nonce, answers None to every target.
        QCOMPARE(int(warning.ActionOf(QUrl(target))), action);
        if (action != int(CertificateWarning::Action::None))
            QCOMPARE(warning.ActionOf(warning.ActionUrl(CertificateWarning::Action(action))), CertificateWarning::Action(action));
        CertificateWarning inactive;
        QCOMPARE(inactive.ActionOf(QUrl(target)), CertificateWarning::Action::None);
    }

    void exceptionsAreKeptPerHostAndCertificate() {
        QObject profileA, profileB;
        // One exceptions object per profile object: asking again returns the same one, and another
        // profile starts empty.
        CertificateExceptions &a = CertificateExceptions::ForProfile(&profileA);
        // Host names are compared without case, and an exception holds only for the certificate
        // fingerprint it was made for.
        a.Allow(QStringLiteral("Site.Example"), "fp1");
        QVERIFY(a.IsAllowed(QStringLiteral("site.example"), "fp1"));
        QVERIFY(!a.IsAllowed(QStringLiteral("site.example"), "fp2"));  // another certificate asks again
        QVERIFY(!a.IsAllowed(QStringLiteral("other.example"), "fp1"));
        QVERIFY(a.HasException(QStringLiteral("SITE.example")));
        QVERIFY(!CertificateExceptions::ForProfile(&profileB).HasException(QStringLiteral("site.example")));
        QCOMPARE(&CertificateExceptions::ForProfile(&profileA), &a);
    }

    void warningPageNamesTheSiteAndGoBackLeavesIt() {
        auto profile = freshProfile();
        auto host = hostOn(profile.get());
        QVERIFY(navigateAndWait(*host, m_plain.url(QStringLiteral("/start"))));
        QCOMPARE(host->SecureLockIcon(), int(WebEngine::LockUnsecure));

        const QUrl bad = m_bad.url(QStringLiteral("/page"));
        host->Navigate(bad.toString());
        QTRY_VERIFY_WITH_TIMEOUT(showsWarning(*host), 60000);
        QVERIFY(elementText(*host, "text").contains(QStringLiteral("127.0.0.1")));
        QCOMPARE(elementText(*host, "reason"), Msg("CKR_CertErrorAuthority"));
        QVERIFY(elementText(*host, "code").contains(QStringLiteral("ERR_CERT_AUTHORITY_INVALID")));
        // Focus starts on the back button and the advanced part is closed.
        QCOMPARE(pageScript(*host, QStringLiteral("document.activeElement.id")).toString(), QStringLiteral("back"));
        QVERIFY(!pageScript(*host, QStringLiteral("document.getElementById('advanced').open")).toBool());
        QCOMPARE(host->LocationURL(), bad.toString());  // the page keeps the address it asked for
        QCOMPARE(host->SecureLockIcon(), int(WebEngine::LockCertificateError));
        // The page was never requested: the handshake was refused before any HTTP request could be
        // sent.
        QCOMPARE(m_bad.requestCount(QStringLiteral("/page")), 0);
        QVERIFY(m_bad.refusedHandshakes() > 0);

        // Going back returns to the previous page with its title and its unsecure lock, and still
        // sends no request to the untrusted page.
        click(*host, "back");
        QTRY_COMPARE_WITH_TIMEOUT(host->LocationURL(), m_plain.url(QStringLiteral("/start")).toString(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(host->LastTitle(), QStringLiteral("Start"), 30000);
        QCOMPARE(host->SecureLockIcon(), int(WebEngine::LockUnsecure));
        QCOMPARE(m_bad.requestCount(QStringLiteral("/page")), 0);
    }

    void warningOffersToContinueOnlyWhereTheEngineAllowsIt() {
        CertificateWarning warning;
        // Markup in the address and in the error name checks that the warning script escapes both.
        warning.url = QUrl(QStringLiteral("https://site.example/<b>"));
        warning.errorName = QStringLiteral("net::ERR_CERT_REVOKED<i>");
        warning.errorCode = -206;
        warning.nonce = QStringLiteral("N1");
        const QString offered = CertificateWarningScript(warning);
        // The quotes are escaped because the markup sits inside a script string.
        QVERIFY(offered.contains(QStringLiteral("id=\\\"proceed\\\"")));
        QVERIFY(offered.contains(Msg("CKR_CertErrorRevoked")));
        QVERIFY(!offered.contains(QStringLiteral("REVOKED<i>")));  // the engine's words are escaped too
        warning.overridable = false;
        const QString refused = CertificateWarningScript(warning);
        // Without an overridable error the proceed button is left out, while back stays.
        QVERIFY(!refused.contains(QStringLiteral("id=\\\"proceed\\\"")));
        QVERIFY(refused.contains(QStringLiteral("id=\\\"back\\\"")));
    }

    void aRedirectToTheSiteShowsTheWarningToo() {
        auto profile = freshProfile();
        auto host = hostOn(profile.get());
        const QUrl bad = m_bad.url(QStringLiteral("/page"));
        // Redirected from the plain server, the warning still shows, for the address the redirect
        // reached.
        m_plain.setRedirect(QStringLiteral("/to-bad"), bad.toString());
        host->Navigate(m_plain.url(QStringLiteral("/to-bad")).toString());
        QTRY_VERIFY_WITH_TIMEOUT(showsWarning(*host), 60000);
        QCOMPARE(host->LocationURL(), bad.toString());
        QCOMPARE(host->SecureLockIcon(), int(WebEngine::LockCertificateError));
    }

    void aPageCannotProceedForThePerson() {
        auto profile = freshProfile();
        auto host = hostOn(profile.get());
        const QUrl bad = m_bad.url(QStringLiteral("/page"));
        host->Navigate(bad.toString());
        QTRY_VERIFY_WITH_TIMEOUT(showsWarning(*host), 60000);
        // Guessing at the warning's addresses, on the warning or from another page, only
        // reaches another warning.
        QUrl forged = bad;
        // Same page and proceed form of fragment, but with a nonce the warning never issued.
        forged.setFragment(QStringLiteral("ondrel-certificate-proceed-guess"));
        const QString leave = QStringLiteral("location.href = '%1'; true").arg(forged.toString());
        pageScript(*host, leave);
        // The engine reaches the forged address, yet only another warning shows, never the page.
        QTRY_COMPARE_WITH_TIMEOUT(host->Engine()->LocationURL(), forged.toString(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(showsWarning(*host), 60000);
        // Coming from a plain page, the same forged address again only reaches a warning.
        QVERIFY(navigateAndWait(*host, m_plain.url(QStringLiteral("/to-proceed"))));
        pageScript(*host, leave);
        QTRY_COMPARE_WITH_TIMEOUT(host->Engine()->LocationURL(), forged.toString(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(showsWarning(*host), 60000);
        QCOMPARE(m_bad.requestCount(QStringLiteral("/page")), 0);
        QCOMPARE(host->SecureLockIcon(), int(WebEngine::LockCertificateError));
    }

    void proceedingOnceHoldsForTheHostInThisRunOnly() {
        auto profile = freshProfile();
        auto host = hostOn(profile.get());
        const QUrl bad = m_bad.url(QStringLiteral("/mixed"));
        host->Navigate(bad.toString());
        QTRY_VERIFY_WITH_TIMEOUT(showsWarning(*host), 60000);
        click(*host, "proceed");
        QTRY_COMPARE_WITH_TIMEOUT(host->LastTitle(), QStringLiteral("Bad and mixed"), 60000);
        // Exactly one request: proceeding loads the page once.
        QCOMPARE(m_bad.requestCount(QStringLiteral("/mixed")), 1);
        QCOMPARE(host->LocationURL(), bad.toString());
        // Insecure content does not hide the certificate's error.
        QTRY_COMPARE_WITH_TIMEOUT(host->SecureLockIcon(), int(WebEngine::LockCertificateError), 10000);
        // holdsFor checks that the state stays; an insecure image loading later must not replace
        // the certificate error with the mixed state.
        QVERIFY(holdsFor([&] { return host->SecureLockIcon() == int(WebEngine::LockCertificateError); }));

        // Another page of the same host in this run goes through without a question.
        auto second = hostOn(profile.get());
        QVERIFY(navigateAndWait(*second, m_bad.url(QStringLiteral("/other"))));
        QTRY_COMPARE_WITH_TIMEOUT(second->LastTitle(), QStringLiteral("Other bad page"), 30000);
        QCOMPARE(second->SecureLockIcon(), int(WebEngine::LockCertificateError));

        // A new run asks again.
        auto nextRun = freshProfile();
        auto third = hostOn(nextRun.get());
        // The log is cleared so the request count below reflects only the third host's attempt.
        m_bad.clearLog();
        third->Navigate(m_bad.url(QStringLiteral("/other")).toString());
        QTRY_VERIFY_WITH_TIMEOUT(showsWarning(*third), 60000);
        QCOMPARE(m_bad.requestCount(QStringLiteral("/other")), 0);
        // Every host is destroyed before any profile; left to scope, nextRun would be destroyed
        // before second and host.
        third.reset();
        second.reset();
        host.reset();
    }

    void subresourceCertificateErrorsAreRefusedWithoutAPage() {
        if (!m_authorityTrusted) QSKIP("certutil is missing: scripts/install-deps.sh installs it");
        auto profile = freshProfile();
        auto host = hostOn(profile.get());
        QVERIFY(navigateAndWait(*host, m_trusted.url(QStringLiteral("/with-bad-image"))));
        // The untrusted image fails quietly: onerror sets the title, no warning shows, no request
        // arrives, and the lock stays secure.
        QTRY_COMPARE_WITH_TIMEOUT(host->LastTitle(), QStringLiteral("image refused"), 30000);
        QVERIFY(!showsWarning(*host));
        QCOMPARE(m_bad.requestCount(QStringLiteral("/image.gif")), 0);
        QCOMPARE(host->SecureLockIcon(), int(WebEngine::LockSecure));
    }

    void validHttpsIsSecureAndInsecureContentMakesItMixed() {
        if (!m_authorityTrusted) QSKIP("certutil is missing: scripts/install-deps.sh installs it");
        auto profile = freshProfile();
        auto host = hostOn(profile.get());
        // Counts lock changes; the four navigations below must produce at least four.
        QSignalSpy locks(host->Engine(), &WebEngine::SetSecureLockIcon);
        QVERIFY(navigateAndWait(*host, m_trusted.url(QStringLiteral("/secure"))));
        QCOMPARE(host->SecureLockIcon(), int(WebEngine::LockSecure));
        QVERIFY(!showsWarning(*host));

        QVERIFY(navigateAndWait(*host, m_trusted.url(QStringLiteral("/mixed"))));
        // The lock turns mixed once the insecure image has loaded, hence the poll.
        QTRY_COMPARE_WITH_TIMEOUT(host->SecureLockIcon(), int(WebEngine::LockMixed), 20000);

        // The next document starts clean again.
        QVERIFY(navigateAndWait(*host, m_trusted.url(QStringLiteral("/secure"))));
        // The next document starts secure again; the mixed state does not carry over.
        QTRY_COMPARE_WITH_TIMEOUT(host->SecureLockIcon(), int(WebEngine::LockSecure), 20000);
        QVERIFY(navigateAndWait(*host, m_plain.url(QStringLiteral("/start"))));
        QCOMPARE(host->SecureLockIcon(), int(WebEngine::LockUnsecure));
        QVERIFY(locks.size() >= 4);
    }
};

// Builds the application with one more engine switch, mapping kInsecureHost to 127.0.0.1.
int main(int argc, char **argv) {
    ondrel::test::TestEnvironment environment;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine takes its switches from the program's arguments too; the resolver rule has
    // blanks, which its environment variable cannot carry.
    QByteArray rule = QByteArrayLiteral("--host-resolver-rules=MAP ") + kInsecureHost + " 127.0.0.1";
    // Copies the argument pointers and adds the rule; the count includes it, and a null pointer
    // follows as argv requires; rule has to outlive app, as the pointer points into its data.
    QList<char *> engineArguments(argv, argv + argc);
    engineArguments.append(rule.data());
    int engineArgc = int(engineArguments.size());
    engineArguments.append(nullptr);
    QApplication app(engineArgc, engineArguments.data());
    HostCertificatesTest test;
    // The test runner is given the untouched arguments, so it never sees the engine switch.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_host_certificates.moc"
