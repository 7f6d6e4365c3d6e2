// A plug-in button clicked with the real mouse on a real X server: the shipped "Tabs" script
// plug-in lists the pages in its question, and the number typed with real keys switches to that page.

#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"
#include "support/XDesktop.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace ondrel;
using namespace ondrel::test;

namespace {

// The bounding box of the pixels of exactly the colour; empty when there are none.
QRect boxOf(const QImage &screen, QRgb color) {
    const QImage image = screen.convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF)) box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace

class TestDesktopPlugins : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    QTemporaryDir m_home;
    std::unique_ptr<XDesktop> m_desktop;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        m_server.setPage(QStringLiteral("/a"), "<title>Page A</title><body>A</body>");
        m_server.setPage(QStringLiteral("/b"), "<title>Page B</title><body>B</body>");
        const QString home = m_home.path();
        for (const auto &[variable, folder] :
             {std::pair{"HOME", ""}, std::pair{"XDG_CONFIG_HOME", "/.config"}, std::pair{"XDG_DATA_HOME", "/.local/share"},
              std::pair{"XDG_CACHE_HOME", "/.cache"}}) {
            QDir().mkpath(home + QLatin1String(folder));
            qputenv(variable, QFile::encodeName(home + QLatin1String(folder)));
        }
    }

    void cleanup() {
        if (m_desktop && QTest::currentTestFailed()) {
            const QString file =
                QDir::temp().filePath(QStringLiteral("ondrel-%1.png").arg(QLatin1String(QTest::currentTestFunction())));
            m_desktop->screenshot().save(file);
            qWarning() << "screen saved in" << file;
        }
        m_desktop.reset();
    }

    void tabsPluginSwitchesPages() {
        // The shipped plug-in's script under a button of the person's own, with a picture the
        // test can find on the screen.
        const QString program = qEnvironmentVariable("ONDREL_PROGRAM_UNDER_TEST", QStringLiteral(ONDREL_BINARY));
        const QString shipped = QFileInfo(program).path() + QStringLiteral("/Plug-ins/Tabs/tabs.js");
        const QString folder = m_home.filePath(QStringLiteral(".local/share/ondrel/Plug-ins/Mine"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(shipped, folder + QStringLiteral("/tabs.js")));
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(QColor(255, 0, 255));
        QVERIFY(picture.save(folder + QStringLiteral("/mine.png")));
        QFile description(folder + QStringLiteral("/plugin.ini"));
        QVERIFY(description.open(QIODevice::WriteOnly));
        description.write("[General]\nType=BUTTON\nModuleType=Script\nButtonText=Mine\nExec=tabs.js\nIcon=mine.png\n");
        description.close();

        m_desktop = std::make_unique<XDesktop>();
        QVERIFY2(m_desktop->start(), qPrintable(m_desktop->error()));
        QVERIFY2(m_desktop->launch(program, {QStringLiteral("--no-first-run"), m_server.url(QStringLiteral("/a")).toString(),
                                             m_server.url(QStringLiteral("/b")).toString()}),
                 qPrintable(m_desktop->error()));
        QVERIFY(waitUntil([&] { return m_desktop->windowName().contains(QLatin1String("Page A")); }, 60000));
        QRect button;
        QVERIFY(waitUntil([&] { return !(button = boxOf(m_desktop->screenshot(), qRgb(255, 0, 255))).isEmpty(); }, 30000));
        QVERIFY(m_desktop->click(button.center()));
        // The question lists both pages and takes the number typed.
        QVERIFY(m_desktop->waitUntilStill());
        QVERIFY(m_desktop->key(QStringLiteral("ctrl+a")));
        QVERIFY(m_desktop->type(QStringLiteral("2")));
        QVERIFY(m_desktop->key(QStringLiteral("Return")));
        QVERIFY(waitUntil([&] { return m_desktop->windowName().contains(QLatin1String("Page B")); }, 30000));
    }
};

ONDREL_TEST_MAIN(TestDesktopPlugins)

#include "tst_desktop_plugins.moc"
