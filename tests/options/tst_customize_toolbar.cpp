// The tool bar customization on real bars and a real settings store: a change shows on the bar
// at once, "Close" stores the layout that the next start applies, reset brings back the first
// arrangement, separators and captions are listed as a person reads them, and the command opens
// the dialog over the window's bars.

#include "chrome/BandLayout.h"
#include "options/CustomizeToolBarDialog.h"
#include "options/OptionsPart.h"
#include "settings/TkrSettings.h"
#include "support/PageAreaHarness.h"
#include "support/PartContext.h"
#include "support/TempHive.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolBar>
#include <QTreeWidget>

#include <memory>

using namespace ondrel;

namespace {

// A window with a button bar as the main window makes it: commands that are also in a menu, a
// separator, and the band layout that records the default positions and applies a stored layout.
struct BarWindow {
    // The window owns the bar, the menu and every command, because each QAction below is given the
    // window as its parent.
    QMainWindow window;
    QToolBar *bar;
    QMenu *menu;
    // The layout is created only after all commands are on the bar, so the default positions it
    // records include every command and separator.
    std::unique_ptr<BandLayout> layout;

    explicit BarWindow(TkrSettings &settings) {
        bar = window.addToolBar(QStringLiteral("Standard"));
        bar->setObjectName(QStringLiteral("tlbStandardBtn"));
        menu = window.menuBar()->addMenu(QStringLiteral("View"));
        // "-" stands for a separator on the bar only; every other name becomes one command shared
        // by the bar and the View menu.
        for (const char *name : {"actBack", "actForward", "-", "actHome", "actStop"}) {
            if (QLatin1String(name) == QLatin1String("-")) {
                bar->addSeparator();
                continue;
            }
            // name + 3 skips the three-letter "act" prefix, so actBack gets the caption "&Back".
            // The dialog lists it as "Back", without the ampersand.
            auto *command = new QAction(QStringLiteral("&%1").arg(QLatin1String(name + 3)), &window);
            command->setObjectName(QLatin1String(name));
            bar->addAction(command);
            menu->addAction(command);
        }
        layout = std::make_unique<BandLayout>(window, settings, QStringLiteral("CoolBar"), QList<QToolBar *>{bar});
        // Applying the stored button layout here is what makes a freshly built window show
        // whatever an earlier dialog saved.
        layout->ApplyButtonLayout(*bar);
    }
    // Separators are reported as "-". An unticked command is missing from this list, so the dialog
    // removes it from the bar rather than merely hiding it.
    QStringList shown() const {
        QStringList names;
        for (QAction *action : bar->actions()) names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
        return names;
    }
    QAction *command(const char *name) const { return window.findChild<QAction *>(QLatin1String(name)); }
};

QTreeWidget *buttonList(TFrmCustomizeToolBar &dialog) { return dialog.findChild<QTreeWidget *>(QStringLiteral("lvButtons")); }

// An unticked row gets " (off)" appended, so a single list comparison checks both the captions and
// the tick states.
QStringList rows(TFrmCustomizeToolBar &dialog) {
    QStringList texts;
    QTreeWidget *list = buttonList(dialog);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(0) +
                     (list->topLevelItem(i)->checkState(0) == Qt::Checked ? QString() : QStringLiteral(" (off)"));
    return texts;
}

}  // namespace

// init and cleanup give every test its own TempHive, so a layout stored by one test never reaches
// the next.
class CustomizeToolBarTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHive> m_hive;
    TkrSettings &settings() { return m_hive->settings(); }

private Q_SLOTS:
    void init() { m_hive = std::make_unique<test::TempHive>(); }
    void cleanup() { m_hive.reset(); }

    // The separator is listed as "_____", and the first row starts out selected.
    void listsButtonsAsAPersonReadsThem() {
        BarWindow window(settings());
        TFrmCustomizeToolBar dialog(settings());
        dialog.AddBar(window.bar, QStringLiteral("Standard ToolBar"));
        QCOMPARE(dialog.CurrentBar(), window.bar);
        QCOMPARE(rows(dialog), QStringList({"Back", "Forward", "_____", "Home", "Stop"}));
        QCOMPARE(buttonList(dialog)->currentItem(), buttonList(dialog)->topLevelItem(0));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Customize ToolBar"));
        QCOMPARE(buttonList(dialog)->headerItem()->text(0), QStringLiteral("ToolBar Buttons"));
    }

    // The inner block destroys the window and the dialog before the settings are reopened, which
    // stands for a restart. Nothing is stored until Close is clicked, as the check before the
    // click shows.
    void untickingHidesAtOnceAndCloseStores() {
        {
            BarWindow window(settings());
            TFrmCustomizeToolBar dialog(settings());
            dialog.AddBar(window.bar, QStringLiteral("Standard ToolBar"));
            buttonList(dialog)->topLevelItem(0)->setCheckState(0, Qt::Unchecked);  // Back
            buttonList(dialog)->topLevelItem(2)->setCheckState(0, Qt::Unchecked);  // the separator
            QCOMPARE(window.shown(), QStringList({"actForward", "actHome", "actStop"}));
            // The command stays in its menu with its keys.
            QVERIFY(window.command("actBack")->isVisible());
            QVERIFY(window.menu->actions().contains(window.command("actBack")));
            QVERIFY(!settings().LoadButtonLayout(QStringLiteral("tlbStandardBtn")));
            dialog.findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
            QVERIFY(settings().LoadButtonLayout(QStringLiteral("tlbStandardBtn")));
        }
        // The next start applies what was stored.
        BarWindow next(m_hive->reopenSettings());
        QCOMPARE(next.shown(), QStringList({"actForward", "actHome", "actStop"}));
        TFrmCustomizeToolBar dialog(settings());
        dialog.AddBar(next.bar, QStringLiteral("Standard ToolBar"));
        // Commands hidden by the stored layout are still listed, unticked, at their places in the
        // order.
        QCOMPARE(rows(dialog), QStringList({"Back (off)", "Forward", "_____ (off)", "Home", "Stop"}));
        buttonList(dialog)->topLevelItem(0)->setCheckState(0, Qt::Checked);
        // Ticking a row puts its command back on the bar at once, at the listed position.
        QCOMPARE(next.shown(), QStringList({"actBack", "actForward", "actHome", "actStop"}));
    }

    // The drop of a dragged row onto another row (checked with real drags on a desktop) moves it there.
    void movingTheLastRowOntoTheFirstPutsItInFront() {
        BarWindow window(settings());
        TFrmCustomizeToolBar dialog(settings());
        dialog.AddBar(window.bar, QStringLiteral("Standard ToolBar"));
        QTreeWidget *list = buttonList(dialog);
        // MoveRow takes 0-based rows. Dropping row 4 onto row 0 puts Stop in front and the
        // selection follows the moved row. A target beyond the last row is ignored.
        dialog.MoveRow(4, 0);
        QCOMPARE(window.shown(), QStringList({"actStop", "actBack", "actForward", "-", "actHome"}));
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("Stop"));
        dialog.MoveRow(1, 7);  // past the end: nothing moves
        QCOMPARE(window.shown(), QStringList({"actStop", "actBack", "actForward", "-", "actHome"}));
    }

    // A button's widget keeps what the program gave it (a menu beside the button, its name)
    // when the button moves or comes back.
    void movedButtonsKeepTheirMenus() {
        // The menu, popup mode and name set on Back's button must survive a move and an untick
        // followed by a tick, so the dialog keeps the action's existing widget rather than
        // rebuilding a plain one.
        BarWindow window(settings());
        QMenu travel;
        auto *back = qobject_cast<QToolButton *>(window.bar->widgetForAction(window.command("actBack")));
        QVERIFY(back);
        back->setMenu(&travel);
        back->setPopupMode(QToolButton::MenuButtonPopup);
        back->setObjectName(QStringLiteral("ToolBtn_Back"));
        TFrmCustomizeToolBar dialog(settings());
        dialog.AddBar(window.bar, QStringLiteral("Standard ToolBar"));
        dialog.MoveRow(0, 3);
        buttonList(dialog)->topLevelItem(3)->setCheckState(0, Qt::Unchecked);
        buttonList(dialog)->topLevelItem(3)->setCheckState(0, Qt::Checked);
        auto *moved = qobject_cast<QToolButton *>(window.bar->widgetForAction(window.command("actBack")));
        QVERIFY(moved);
        QCOMPARE(moved->menu(), &travel);
        QCOMPARE(moved->popupMode(), QToolButton::MenuButtonPopup);
        QCOMPARE(moved->objectName(), QStringLiteral("ToolBtn_Back"));
    }

    // Up on the first row changes nothing. Two clicks on Down move Back from row 0 to row 2, past
    // Forward and the separator, and the selection stays on Back.
    void upAndDownMoveTheSelectedRow() {
        BarWindow window(settings());
        TFrmCustomizeToolBar dialog(settings());
        dialog.AddBar(window.bar, QStringLiteral("Standard ToolBar"));
        auto *up = dialog.findChild<QPushButton *>(QStringLiteral("updListViewUp"));
        auto *down = dialog.findChild<QPushButton *>(QStringLiteral("updListViewDown"));
        QTreeWidget *list = buttonList(dialog);
        up->click();  // the first row goes no further
        QCOMPARE(window.shown(), QStringList({"actBack", "actForward", "-", "actHome", "actStop"}));
        down->click();
        down->click();
        QCOMPARE(window.shown(), QStringList({"actForward", "-", "actBack", "actHome", "actStop"}));
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("Back"));
        // The separator moves like a button.
        list->setCurrentItem(list->topLevelItem(1));
        up->click();
        QCOMPARE(window.shown(), QStringList({"-", "actForward", "actBack", "actHome", "actStop"}));
    }

    // The stored layout names only two commands: Home shown first and Back hidden. The commands it
    // leaves out keep their default order after Home. Reset then brings back the construction
    // order and clears the untick made in the dialog as well.
    void resetBringsBackTheFirstArrangement() {
        settings().SaveButtonLayout(QStringLiteral("tlbStandardBtn"),
                                    {{QStringLiteral("actHome"), true}, {QStringLiteral("actBack"), false}});
        BarWindow window(settings());
        QCOMPARE(window.shown(), QStringList({"actHome", "actForward", "-", "actStop"}));
        TFrmCustomizeToolBar dialog(settings());
        dialog.AddBar(window.bar, QStringLiteral("Standard ToolBar"));
        buttonList(dialog)->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
        dialog.findChild<QPushButton *>(QStringLiteral("btnReset"))->click();
        QCOMPARE(window.shown(), QStringList({"actBack", "actForward", "-", "actHome", "actStop"}));
        QCOMPARE(rows(dialog), QStringList({"Back", "Forward", "_____", "Home", "Stop"}));
    }

    // The dialog in every shipped language keeps its texts whole.
    void fitsItsTextsInEveryLanguage_data() {
        QTest::addColumn<QString>("language");
        for (const char *name : {"english", "german", "french", "russian", "japanese"})
            QTest::newRow(name) << QStringLiteral(ONDREL_LANGUAGES_DIR "/%1.ini").arg(QLatin1String(name));
    }
    // The dialog must be at least 493 by 283 once shown, and no push button may be narrower than
    // its minimum size hint, so its text is not cut. A picture is saved only when ONDREL_PICTURES
    // names a folder.
    void fitsItsTextsInEveryLanguage() {
        QFETCH(QString, language);
        settings().SetCurrentLanguage(language);
        BarWindow window(settings());
        TFrmCustomizeToolBar dialog(settings());
        dialog.AddBar(window.bar, QStringLiteral("Standard ToolBar"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.width() >= 493 && dialog.height() >= 283);
        for (QPushButton *button : dialog.findChildren<QPushButton *>())
            QVERIFY2(button->width() >= button->minimumSizeHint().width(), qPrintable(button->text()));
        QVERIFY(!buttonList(dialog)->headerItem()->text(0).isEmpty());
        if (const QString folder = qEnvironmentVariable("ONDREL_PICTURES"); !folder.isEmpty())
            dialog.grab().save(folder + QStringLiteral("/customize-") + QFileInfo(language).baseName() + QStringLiteral(".png"));
    }

    // OptionsPart, once created, registers the customize command in the View menu, and triggering
    // it lists every band in the order the bands were added. The zero-delay timer can run only
    // while the dialog processes events, and the checks after trigger() rely on it having moved a
    // row and clicked Close by then.
    void theCommandOpensTheDialogOverTheWindowsBars() {
        test::PageAreaHarness area;
        test::PartContext host(area.settings(), area.start(), &area.window());
        QToolBar *standard = host.addBand(QStringLiteral("tlbStandardBtn"));
        standard->setWindowTitle(QStringLiteral("Standard Buttons"));
        for (const char *name : {"actOne", "actTwo", "actThree"}) {
            auto *command = new QAction(QLatin1String(name), &area.window());
            command->setObjectName(QLatin1String(name));
            standard->addAction(command);
        }
        host.addBand(QStringLiteral("tlbPlugins"))->setWindowTitle(QStringLiteral("Plug-ins"));
        OptionsPart part;
        part.Created(host.context());
        QAction *customize = host.commands().Find(QStringLiteral("actView_ToolBar_Customize"));
        QVERIFY(customize);
        QVERIFY(host.menus().Entries(QStringLiteral("pmiView")).contains(customize->objectName()));
        QStringList bars;
        connect(&part, &OptionsPart::customizeShown, this, [&](TFrmCustomizeToolBar *dialog) {
            auto *barList = dialog->findChild<QTreeWidget *>(QStringLiteral("lvToolBars"));
            for (int i = 0; i < barList->topLevelItemCount(); ++i) bars << barList->topLevelItem(i)->text(0);
            QTimer::singleShot(0, dialog, [dialog] {
                // Row 2 of the first listed bar, Standard Buttons, is actThree. Moving it to row 0
                // puts it first both on the bar and in the layout that Close stores.
                dialog->MoveRow(2, 0);
                dialog->findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
            });
        });
        customize->trigger();
        QCOMPARE(bars, QStringList({"Standard Buttons", "Plug-ins"}));
        QCOMPARE(standard->actions().first()->objectName(), QStringLiteral("actThree"));
        const auto stored = area.settings().LoadButtonLayout(QStringLiteral("tlbStandardBtn"));
        QVERIFY(stored);
        QCOMPARE(stored->first().name, QStringLiteral("actThree"));
    }
};

ONDREL_TEST_MAIN(CustomizeToolBarTest)
#include "tst_customize_toolbar.moc"
