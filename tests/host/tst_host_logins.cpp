// Logins on the real engine: a page behind Basic authentication entered with the answerer's
// credentials, asked again after wrong ones, and the server's own page after a cancel.

#include "dialogs/LoginDialog.h"
#include "host/EngineProfile.h"
#include "host/QtWebEngine.h"
#include "i18n/Messages.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

#include <memory>

using namespace ondrel;
using ondrel::test::TestHttpServer;

// Runs each login case against one local server and one engine profile made in initTestCase. The
// profile's login asker is the only place the tests answer credential questions: it reads its
// answers from m_answers and records each question in m_asked.
class HostLoginsTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    std::unique_ptr<EngineProfile> m_profile;
    // Every LoginRequest the asker received, in order. init clears it before each case, and the
    // second case also clears it midway.
    QList<LoginRequest> m_asked;
    // Answers are taken from the front, so the second pair answers the second question.
    QList<QPair<QString, QString>> m_answers;  // one per question; an empty user cancels

    // Loads a path in a fresh engine on the shared profile and returns the page title. It returns
    // "(no load)" after 60 s without loadFinished, or "(no title)" if no page title arrives within
    // 5 s, so a failing QCOMPARE shows which stage stopped.
    QString loadAndTitle(const QString &path) {
        QtWebEngine engine(m_profile->profile());
        QSignalSpy finished(engine.page(), &QWebEnginePage::loadFinished);
        engine.Navigate(m_server.url(path));
        if (!finished.wait(60000)) return QStringLiteral("(no load)");
        // A title that begins with "127." is the server's address, not the page's own title, so it
        // does not count.
        const auto titled = [&] { return !engine.page()->title().isEmpty() && !engine.page()->title().startsWith(u"127."); };
        if (!ondrel::test::waitUntil(titled, 5000)) return QStringLiteral("(no title)");
        return engine.page()->title();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        m_server.setPage(QStringLiteral("/staff"), "<title>staff only</title>");
        m_server.setLogin(QStringLiteral("/staff"), "Staff area", "ann", "s3cret", "<title>denied</title><p>no entry");
        m_profile = std::make_unique<EngineProfile>();
        // Runs once per question. An empty list or an empty user returns false, which ends the
        // login as a cancel; otherwise the pair is written to the out parameters.
        m_profile->setLoginAsker([this](const LoginRequest &request, QString &user, QString &password) {
            m_asked << request;
            const auto answer = m_answers.isEmpty() ? qMakePair(QString(), QString()) : m_answers.takeFirst();
            if (answer.first.isEmpty()) return false;
            user = answer.first;
            password = answer.second;
            return true;
        });
    }

    void init() {
        m_asked.clear();
        m_answers.clear();
    }

    // With one right answer, only one question is asked. The server's last request carries "Basic
    // " followed by the base64 of "ann:s3cret".
    void rightCredentialsEnterThePage() {
        m_answers = {{QStringLiteral("ann"), QStringLiteral("s3cret")}};
        QCOMPARE(loadAndTitle(QStringLiteral("/staff")), QStringLiteral("staff only"));
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().host, QStringLiteral("127.0.0.1"));
        QCOMPARE(m_asked.first().realm, QStringLiteral("Staff area"));
        QVERIFY(!m_asked.first().proxy);
        QCOMPARE(m_server.requests().last().headers.value("authorization"),
                 QByteArray("Basic ") + QByteArray("ann:s3cret").toBase64());
    }

    void wrongCredentialsAskAgainAndCancelShowsTheServersPage() {
        // A path of its own, so that no credentials of the case before are offered by themselves.
        m_server.setPage(QStringLiteral("/other"), "<title>other staff</title>");
        m_server.setLogin(QStringLiteral("/other"), "Other area", "bob", "right", "<title>denied</title><p>no entry");
        m_answers = {{QStringLiteral("bob"), QStringLiteral("wrong")}, {QStringLiteral("bob"), QStringLiteral("right")}};
        // The first answer, bob/wrong, is refused, so the engine asks a second time and bob/right
        // opens the page.
        QCOMPARE(loadAndTitle(QStringLiteral("/other")), QStringLiteral("other staff"));
        QCOMPARE(m_asked.size(), 2);
        QCOMPARE(m_asked.at(1).realm, QStringLiteral("Other area"));

        m_server.setLogin(QStringLiteral("/third"), "Third", "x", "y", "<title>denied</title><p>no entry");
        // Cleared so that the count below covers only the /third load.
        m_asked.clear();
        m_answers = {{QStringLiteral("x"), QStringLiteral("bad")}, {}};  // wrong, then Cancel
        // The default-constructed second pair cancels. The engine then shows the body the server
        // sent with its refusal, whose title is "denied".
        QCOMPARE(loadAndTitle(QStringLiteral("/third")), QStringLiteral("denied"));
        QCOMPARE(m_asked.size(), 2);
    }

    // Both rows pass the realm with its markup, and the expected text shows it inside quotes
    // exactly as given. Only the word site or proxy changes with the flag.
    void dialogNamesTheSiteAndRealm_data() {
        QTest::addColumn<bool>("proxy");
        QTest::addColumn<QString>("expected");
        QTest::newRow("site") << false
                              << "The site example.test asks for a user name and password. The site says: \"<b>Staff</b>\"";
        QTest::newRow("proxy") << true
                               << "The proxy example.test asks for a user name and password. The proxy says: \"<b>Staff</b>\"";
    }
    void dialogNamesTheSiteAndRealm() {
        QFETCH(bool, proxy);
        QFETCH(QString, expected);
        LoginDialog dialog(QStringLiteral("example.test"), QStringLiteral("<b>Staff</b>"), proxy);
        QCOMPARE(dialog.text(), expected);
        // The dialog's line edits are found by object name, so renaming "user" or "password"
        // breaks this test.
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("password"))->echoMode(), QLineEdit::Password);
        dialog.findChild<QLineEdit *>(QStringLiteral("user"))->setText(QStringLiteral("ann"));
        QCOMPARE(dialog.user(), QStringLiteral("ann"));
    }
};

ONDREL_TEST_MAIN(HostLoginsTest)
#include "tst_host_logins.moc"
