// The options dialog and the tool bar customization on a real X server with a window manager,
// driven with real keys (xdotool): Enter and Esc in a field keep the dialog, Enter on a radio
// button confirms it, Esc on the tree cancels; the space bar ticks a bar's button and "Close"
// stores the layout. What the program did is read from the settings it stored.
#include <QApplication>
#include <QDir>
#include <QTest>

#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "support/XDesktop.h"

using namespace ondrel;
using namespace ondrel::test;

class TestDesktopOptions : public QObject {
    Q_OBJECT

    XDesktop m_desktop;

    bool launch() {
        if (!m_desktop.launch(QStringLiteral(ONDREL_BINARY), {QStringLiteral("--no-first-run"), QStringLiteral("about:blank")})) {
            qWarning("not started: \"%s\"", qPrintable(m_desktop.error()));
            return false;
        }
        return m_desktop.activate() && m_desktop.waitUntilStill();
    }
    // Waits until the active window has this title.
    bool activeIs(const QString &title) {
        const bool shown = waitUntil([&] { return m_desktop.windowName(m_desktop.activeWindow()) == title; }, 20000);
        if (!shown) {
            qWarning("the active window shows \"%s\"", qPrintable(m_desktop.windowName(m_desktop.activeWindow())));
            keepScreenshot(title);
        }
        return shown;
    }
    bool keys(const QStringList &sequence) {
        for (const QString &key : sequence)
            if (!m_desktop.key(key) || !m_desktop.waitUntilStill()) return false;
        return true;
    }
    // Saves the screen when ONDREL_SCREENSHOTS names a folder, to look at.
    void keepScreenshot(const QString &name) {
        const QString folder = qEnvironmentVariable("ONDREL_SCREENSHOTS");
        if (!folder.isEmpty()) m_desktop.screenshot().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
    // The settings as the program left them, once it has ended in order.
    template <typename Read>
    auto stored(Read read) {
        m_desktop.stopProgram();
        RegistryHive hive(RegistryHive::defaultPath());
        TkrSettings settings(hive);
        return read(settings);
    }

private Q_SLOTS:
    void initTestCase() {
        {
            RegistryHive hive(RegistryHive::defaultPath());
            TkrSettings settings(hive);
            settings.SetAskDefaultBrowserMode(2);
            settings.SetStartPage(QStringLiteral("http://before.test/"));
        }
        QVERIFY2(m_desktop.start(), qPrintable(m_desktop.error()));
    }

    void cleanup() { m_desktop.stopProgram(); }

    void enterInAFieldKeepsTheDialogEnterOnARadioConfirms() {
        QVERIFY(launch());
        QVERIFY(keys({QStringLiteral("alt+t"), QStringLiteral("o")}));
        QVERIFY(activeIs(QStringLiteral("Options")));
        // The tree has the focus: down to "Startup", then into its page: the chosen radio, the field.
        QVERIFY(keys({QStringLiteral("Down"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("ctrl+a")}));
        QVERIFY(m_desktop.type(QStringLiteral("http://typed.test/")));
        QVERIFY(keys({QStringLiteral("Return"), QStringLiteral("Escape")}));
        QVERIFY(activeIs(QStringLiteral("Options")));
        keepScreenshot(QStringLiteral("options-startup"));
        QVERIFY(keys({QStringLiteral("shift+Tab"), QStringLiteral("Return")}));
        QVERIFY(waitUntil([&] { return m_desktop.windowName(m_desktop.activeWindow()) != QLatin1String("Options"); }, 20000));
        QCOMPARE(stored([](TkrSettings &s) { return s.StartPage(); }), QStringLiteral("http://typed.test/"));
    }

    void escapeOnTheTreeCancels() {
        QVERIFY(launch());
        QVERIFY(keys({QStringLiteral("alt+t"), QStringLiteral("o")}));
        QVERIFY(activeIs(QStringLiteral("Options")));
        // "Startup", into the page, another start mode, back to the tree, Esc.
        QVERIFY(keys({QStringLiteral("Down"), QStringLiteral("Tab"), QStringLiteral("Down"), QStringLiteral("shift+Tab"),
                      QStringLiteral("Escape")}));
        QVERIFY(waitUntil([&] { return m_desktop.windowName(m_desktop.activeWindow()) != QLatin1String("Options"); }, 20000));
        QCOMPARE(stored([](TkrSettings &s) { return s.StartUpMode(); }), 1);
    }

    void spaceTicksAButtonAndCloseStores() {
        QVERIFY(launch());
        // "&Tab Home" comes first with the same letter: the second press moves on to the entry.
        QVERIFY(keys({QStringLiteral("alt+v"), QStringLiteral("t"), QStringLiteral("t"), QStringLiteral("Return")}));
        QVERIFY(activeIs(QStringLiteral("Customize ToolBar")));
        // From the bars to their buttons: the first row (Back) is selected; space unticks it.
        QVERIFY(keys({QStringLiteral("Tab"), QStringLiteral("space")}));
        keepScreenshot(QStringLiteral("customize-space"));
        QVERIFY(keys({QStringLiteral("alt+c")}));
        QVERIFY(waitUntil([&] { return m_desktop.windowName(m_desktop.activeWindow()) != QLatin1String("Customize ToolBar"); },
                          20000));
        const auto layout = stored([](TkrSettings &s) { return s.LoadButtonLayout(QStringLiteral("tlbStandardBtn")); });
        QVERIFY(layout);
        QCOMPARE(layout->first().name, QStringLiteral("actView_GoTo_Back"));
        QVERIFY(!layout->first().visible);
        QVERIFY(layout->at(1).visible);
    }
};

ONDREL_TEST_MAIN(TestDesktopOptions)
#include "tst_desktop_options.moc"
