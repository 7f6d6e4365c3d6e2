// The options dialog on a real settings store: every page's controls show the stored values and
// write them back on "Ok", "Cancel" writes nothing, the pages' enabling rules, the conversions
// of numbers and bits, the list pages, and the opening at a page with one dialog at most.

#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "i18n/Messages.h"
#include "options/OptionsDialog.h"
#include "options/OptionsPart.h"
#include "settings/SearchEngines.h"
#include "settings/TkrSettings.h"
#include "support/PageAreaHarness.h"
#include "support/PartContext.h"
#include "support/TempHive.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace ondrel;

namespace {

// Looks a child up by object name and type, and stops the whole run with qFatal when none matches,
// so callers can use the pointer without a null check. A control that was renamed, or given a
// different widget type, fails here instead of crashing later in a lambda.
template <typename T>
T *control(TFrmOptions &dialog, const char *name) {
    T *found = dialog.findChild<T *>(QLatin1String(name));
    if (!found) qFatal("no control %s", name);
    return found;
}
// These four shortcuts fix the widget type. findChild filters by type, so a control with the right
// name but a different class counts as missing.
QCheckBox *box(TFrmOptions &d, const char *name) { return control<QCheckBox>(d, name); }
QRadioButton *radio(TFrmOptions &d, const char *name) { return control<QRadioButton>(d, name); }
QLineEdit *field(TFrmOptions &d, const char *name) { return control<QLineEdit>(d, name); }
QPushButton *button(TFrmOptions &d, const char *name) { return control<QPushButton>(d, name); }

// One control of a page: how a person changes it, what the store then holds; and a value put in
// the store beforehand, and how the control shows it.
struct ControlCase {
    // Names the data row in both data-driven tests. It is also the row's label in the test output.
    const char *name;
    // Acts on a freshly built dialog before Ok. cancelWritesNothing runs every case's change on
    // one dialog, so each change has to work after the others have run.
    std::function<void(TFrmOptions &)> change;
    // Has to be false on a fresh store, because it is checked before Ok, and true after Ok. Each
    // click toggles a control, so this also fixes what the fresh store must hold.
    std::function<bool(TkrSettings &)> saved;
    // Writes to the store before the dialog is constructed. The dialog shows only what it reads at
    // construction.
    std::function<void(TkrSettings &)> store;
    // Is checked twice: on a dialog built after store, and again on a dialog built over the
    // reopened store after an unchanged Ok.
    std::function<bool(TFrmOptions &)> shown;
};

// The suffix has to match the "*.KRGrp" filter that the fake file dialog in startUpGroupRules
// checks for.
const QString kGroupFileName = QStringLiteral("start.KRGrp");

// The list is rebuilt on every call, and rows refer to it by index, so the data function and the
// test function see the same order. Adding a case adds a row to both control tests and one more
// change to cancelWritesNothing.
QList<ControlCase> controlCases() {
    return {
        {"Interface: tabbed", [](TFrmOptions &d) { radio(d, "rbTabbedMode")->click(); },
         [](TkrSettings &s) { return !s.MDIMode(); }, [](TkrSettings &s) { s.SetMDIMode(false); },
         [](TFrmOptions &d) { return radio(d, "rbTabbedMode")->isChecked() && !radio(d, "rbMDIMode")->isChecked(); }},
        {"Startup: home page",
         [](TFrmOptions &d) {
             // The saved check expects StartUpMode 2 after this, so the home-page radio stands for
             // mode 2.
             radio(d, "rbHomePage")->click();
             field(d, "edtStartPage")->setText(QStringLiteral("http://home.test/"));
         },
         [](TkrSettings &s) { return s.StartUpMode() == 2 && s.StartPage() == QLatin1String("http://home.test/"); },
         [](TkrSettings &s) {
             // Mode 4 shows as rbLastOpen. The start-page field still shows the stored page even
             // though the home-page radio is not selected.
             s.SetStartUpMode(4);
             s.SetStartPage(QStringLiteral("http://stored.test/"));
         },
         [](TFrmOptions &d) {
             return radio(d, "rbLastOpen")->isChecked() &&
                    field(d, "edtStartPage")->text() == QLatin1String("http://stored.test/");
         }},
        {"Full screen: four boxes",
         [](TFrmOptions &d) {
             // Every click toggles a box. Since the saved check wants the status bar off, hide
             // tabs on, the middle button on and auto-hide off, the fresh store has to show the
             // opposite of each.
             box(d, "cbFSStatusBar")->click();
             box(d, "cbFSHideTabs")->click();
             box(d, "cbFSMiddleButton")->click();
             box(d, "cbFSAutoHide")->click();
         },
         [](TkrSettings &s) {
             return !s.FullScreen_ShowStatusBar() && s.FullScreen_HideTabs() && s.FullScreen_MouseMBTN() &&
                    !s.FullScreen_AutoHide();
         },
         [](TkrSettings &s) {
             // Only two of the four values are stored, and only those two are checked as shown.
             s.SetFullScreen_HideTabs(true);
             s.SetFullScreen_AutoHide(false);
         },
         [](TFrmOptions &d) { return box(d, "cbFSHideTabs")->isChecked() && !box(d, "cbFSAutoHide")->isChecked(); }},
        {"Tabs: closing, wheel, title length",
         [](TFrmOptions &d) {
             // By the same toggling, the fresh store shows double-click close off, middle-button
             // close on and wheel switching off. The spin box is set directly instead of typed.
             box(d, "cbTabsDblClose")->click();
             box(d, "cbTabsMBTNClose")->click();
             box(d, "cbTabsWheelSwitch")->click();
             control<QSpinBox>(d, "edtTabsMaxWidth")->setValue(42);
         },
         [](TkrSettings &s) { return s.TabsDblClose() && !s.TabsMBTNClose() && s.TabsWheelSwitch() && s.TabsMaxWidth() == 42; },
         [](TkrSettings &s) {
             // The tab and colour cases call SaveCached after their setters, before the dialog
             // reads the store; the other cases do not.
             s.SetTabsCtrlRightClose(false);
             s.SetTabsMaxWidth(77);
             s.SaveCached();
         },
         [](TFrmOptions &d) {
             return !box(d, "cbTabsCtrlRightClose")->isChecked() && control<QSpinBox>(d, "edtTabsMaxWidth")->value() == 77;
         }},
        {"Tabs: scroll button and mode", [](TFrmOptions &d) { radio(d, "rbScrollActivate")->click(); },
         [](TkrSettings &s) { return s.TabsScrollMode() == 1 && s.TabsShowUDBtn(); },
         [](TkrSettings &s) {
             // With the scroll-button box stored off, rbScrollOnly is expected to be checked. In
             // the saved check, clicking rbScrollActivate writes scroll mode 1 and leaves the
             // button box on.
             s.SetTabsShowUDBtn(false);
             s.SaveCached();
         },
         [](TFrmOptions &d) { return !box(d, "cbTabsShowUDBtn")->isChecked() && radio(d, "rbScrollOnly")->isChecked(); }},
        {"Tabs general: position and hint",
         [](TFrmOptions &d) {
             // The saved check reads the bottom radio as position 2 and the top hint radio as hint
             // position 1. The hint box itself stays on.
             radio(d, "rbTabsBottom")->click();
             box(d, "cbTabsMultiLine")->click();
             radio(d, "rbHintTop")->click();
         },
         [](TkrSettings &s) {
             return s.TabsPosition() == 2 && s.TabsMultiLine() && s.TabsHintPosition() == 1 && s.TabsShowHint();
         },
         [](TkrSettings &s) {
             // Stored position 2 must bring up rbTabsBottom checked, and the hint switched off
             // must show its box cleared.
             s.SetTabsPosition(2);
             s.SetTabsShowHint(false);
             s.SaveCached();
         },
         [](TFrmOptions &d) { return radio(d, "rbTabsBottom")->isChecked() && !box(d, "cbTabsShowHint")->isChecked(); }},
        {"New tabs: bits of OpenNewTab",
         [](TFrmOptions &d) {
             // The expected value starts from 51, which is bits 32, 16, 2 and 1. Clearing bit 1
             // and setting bits 4 and 8 gives 51 - 1 + 4 + 8 = 62.
             box(d, "cbNewTabFavorites")->click();      // 1 off
             box(d, "cbNewTabHistory")->click();        // 4 on
             box(d, "cbNewTabHistorySearch")->click();  // 8 on
         },
         [](TkrSettings &s) { return s.OpenNewTab() == (51 - 1 + 4 + 8); }, [](TkrSettings &s) { s.SetOpenNewTab(16 | 2); },
         [](TFrmOptions &d) {
             // The stored 16 | 2 = 18 has to tick the Address and FavSearch boxes and leave
             // Favorites (bit 1) and Middle clear.
             return box(d, "cbNewTabAddress")->isChecked() && box(d, "cbNewTabFavSearch")->isChecked() &&
                    !box(d, "cbNewTabFavorites")->isChecked() && !box(d, "cbNewTabMiddle")->isChecked();
         }},
        {"Tab colors: system colours", [](TFrmOptions &d) { box(d, "cbTabWinDefColor")->click(); },
         [](TkrSettings &s) { return s.TabWinDefColor() && s.ActiveTabColor() == 0xFFE6DF; },
         [](TkrSettings &s) {
             // With the system colours stored on, the active-tab colour button is hidden. In the
             // saved check, ticking the box is expected to leave ActiveTabColor reading 0xFFE6DF.
             s.SetTabWinDefColor(true);
             s.SaveCached();
         },
         [](TFrmOptions &d) { return box(d, "cbTabWinDefColor")->isChecked() && button(d, "btnActiveTabColor")->isHidden(); }},
        {"Slide show: interval and sequence",
         [](TFrmOptions &d) {
             // The interval is typed as text and saved as the number 4500. The random radio writes
             // slide-show mode 3, and a stored mode 2 shows as the reverse radio.
             field(d, "edtSlideShowInterval")->setText(QStringLiteral("4500"));
             radio(d, "rbSlideRandom")->click();
         },
         [](TkrSettings &s) { return s.SlideShowInterval() == 4500 && s.SlideShowMode() == 3; },
         [](TkrSettings &s) {
             // The stored number comes back as the decimal text "3000" in the line edit.
             s.SetSlideShowInterval(3000);
             s.SetSlideShowMode(2);
         },
         [](TFrmOptions &d) {
             return field(d, "edtSlideShowInterval")->text() == QLatin1String("3000") && radio(d, "rbSlideReverse")->isChecked();
         }},
        {"General: update days and sorting",
         [](TFrmOptions &d) {
             // Each update radio carries its own day count: rbUpdate15 writes 15, and a stored 3
             // checks rbUpdate3.
             radio(d, "rbUpdate15")->click();
             box(d, "cbFavSortByName")->click();
             box(d, "cbGroupsSortByName")->click();
         },
         [](TkrSettings &s) { return s.CheckForUpdateDays() == 15 && s.FavSortByName() && s.GroupsSortByName(); },
         [](TkrSettings &s) {
             s.SetCheckForUpdateDays(3);
             s.SetFavSortByName(true);
         },
         [](TFrmOptions &d) { return radio(d, "rbUpdate3")->isChecked() && box(d, "cbFavSortByName")->isChecked(); }},
        {"General: memory manager", [](TFrmOptions &d) { box(d, "cbMemoryMgr")->click(); },
         [](TkrSettings &s) { return s.MemoryMgr(); }, [](TkrSettings &s) { s.SetMemoryTrim(true); },
         [](TFrmOptions &d) { return box(d, "cbMemoryMgr")->isChecked(); }},
        {"Domain completion: four fields",
         [](TFrmOptions &d) {
             field(d, "edtDomainCtrl")->setText(QStringLiteral("http://www.%s.de"));
             field(d, "edtDomainAlt")->setText(QStringLiteral("http://find.test/?q=%s"));
         },
         [](TkrSettings &s) {
             return s.Domain_Ctrl() == QLatin1String("http://www.%s.de") &&
                    s.Domain_Alt() == QLatin1String("http://find.test/?q=%s") &&
                    s.Domain_Shift() == QLatin1String("http://www.%s.net");
         },
         [](TkrSettings &s) { s.SetDomain_CtrlShift(QStringLiteral("http://%s.example")); },
         [](TFrmOptions &d) { return field(d, "edtDomainCtrlShift")->text() == QLatin1String("http://%s.example"); }},
        {"Domain completion: the search engine",
         [](TFrmOptions &d) { control<QComboBox>(d, "cbxSearchEngine")->setCurrentIndex(1); },
         [](TkrSettings &s) { return s.SearchEngine() == KnownSearchEngines().at(1).urlTemplate; },
         [](TkrSettings &s) { s.SetSearchEngine(QStringLiteral("http://own.test/find?q=%s")); },
         [](TFrmOptions &d) {
             // The combo keeps its URL template in the item data. It holds one item per known
             // engine plus one more for a stored template that is not among them. In the change,
             // index 1 is expected to map to entry 1 of KnownSearchEngines.
             auto *engines = control<QComboBox>(d, "cbxSearchEngine");
             return engines->currentData().toString() == QLatin1String("http://own.test/find?q=%s") &&
                    engines->count() == KnownSearchEngines().size() + 1;
         }},
        {"Confirmations, the hidden one kept",
         [](TFrmOptions &d) {
             // Ok keeps ConfirmCloseLocked true even though this run never touches it. Its stored
             // false must show as a cleared box, while cbConfirmCloseApp shows ticked.
             box(d, "cbConfirmCloseAll")->click();
             box(d, "cbConfirmClosePopWin")->click();
         },
         [](TkrSettings &s) { return !s.ConfirmCloseAll() && s.ConfirmClosePopWin() && s.ConfirmCloseLocked(); },
         [](TkrSettings &s) { s.SetConfirmCloseLocked(false); },
         [](TFrmOptions &d) { return !box(d, "cbConfirmCloseLocked")->isChecked() && box(d, "cbConfirmCloseApp")->isChecked(); }},
        {"Download: the listed bits only", [](TFrmOptions &d) { box(d, "cbDLNoScripts")->click(); },
         [](TkrSettings &s) { return s.DownloadAndExecution() == (0x70 | 0x80); },
         [](TkrSettings &s) { s.SetDownloadAndExecution(0x10 | 0x40 | 0x1000 | 0x2); },
         [](TFrmOptions &d) {
             // The stored value mixes two listed bits, 0x10 and 0x40, with two unlisted ones,
             // 0x1000 and 0x2. The check wants Images and Sounds ticked and Videos clear. After
             // one click on the fresh store, the saved check expects 0x70 | 0x80 = 0xF0.
             return box(d, "cbDLImages")->isChecked() && box(d, "cbDLSounds")->isChecked() && !box(d, "cbDLVideos")->isChecked();
         }},
        {"Mouse navigation: gestures and time-out",
         [](TFrmOptions &d) {
             // setText skips key filtering, so the lower-case "lr" reaches the field. The saved
             // value is still expected in upper case as "LR".
             field(d, "edtMN_GoBack")->setText(QStringLiteral("lr"));
             field(d, "edtMNTimeOut")->setText(QStringLiteral("800"));
         },
         [](TkrSettings &s) {
             // The mouse-navigation values are reloaded with LoadCached before they are read here,
             // as in mouseNavigationRules. The untouched close-tab gesture has to come back as
             // "DR,RLR".
             s.LoadCached();
             return s.MN_GoBack() == QLatin1String("LR") && s.MN_TimeOut() == 800 && s.MN_CloseTab() == QLatin1String("DR,RLR");
         },
         [](TkrSettings &s) { s.SetMN_NextTab(QStringLiteral("ru")); },
         [](TFrmOptions &d) { return field(d, "edtMN_NextTab")->text() == QLatin1String("RU"); }},
        {"Pop-up blocker: smart filter off", [](TFrmOptions &d) { box(d, "cbPopupSmart")->click(); },
         [](TkrSettings &s) { return s.PopupBlocker() == 0; }, [](TkrSettings &s) { s.SetPopupBlocker(1 | 4); },
         [](TFrmOptions &d) {
             // Stored 1 | 4 = 5 ticks Smart and Allowed and leaves Trusted clear. Unticking Smart
             // on the fresh store saves the whole value as 0.
             return box(d, "cbPopupSmart")->isChecked() && box(d, "cbPopupAllowed")->isChecked() &&
                    !box(d, "cbPopupTrusted")->isChecked();
         }},
        {"Content filter: the switch", [](TFrmOptions &d) { box(d, "cbContentFilter")->click(); },
         [](TkrSettings &s) { return s.ContentFilter(); }, [](TkrSettings &s) { s.SetContentFilter(true); },
         [](TFrmOptions &d) { return box(d, "cbContentFilter")->isChecked(); }},
    };
}

// The settings as a registry file: what "nothing changed" compares.
QByteArray exported(TkrSettings &settings, const QString &path) {
    // Returns an empty array when the export or the read fails. cancelWritesNothing rejects an
    // empty "before", so two failed exports cannot compare equal.
    if (!settings.ExportSettings(path)) return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Each test works on its own temporary settings hive. Every dialog here is built straight on that
// hive's store, and m_hive->reopenSettings() gives a freshly loaded view of what was written.
class OptionsDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHive> m_hive;

    // This is the live store of the current hive. Values set through it are what the next dialog
    // reads.
    TkrSettings &settings() { return m_hive->settings(); }

private Q_SLOTS:
    // Qt Test calls init before each test function and each data row, and cleanup after it, so no
    // row sees another row's settings.
    void init() { m_hive = std::make_unique<test::TempHive>(); }
    void cleanup() { m_hive.reset(); }

    // Each row carries only an index into controlCases and is named after its case.
    void controlWritesItsSetting_data() {
        QTest::addColumn<int>("index");
        const auto cases = controlCases();
        for (int i = 0; i < cases.size(); ++i) QTest::newRow(cases.at(i).name) << i;
    }
    // For one case: change the control, check that the store is still untouched, press Ok, then
    // check both the live store and a reopened one.
    void controlWritesItsSetting() {
        QFETCH(int, index);
        const ControlCase c = controlCases().at(index);
        TFrmOptions dialog(settings());
        c.change(dialog);
        // This also shows the fresh store does not already hold the expected value, so the later
        // check passing proves that Ok wrote it.
        QVERIFY2(!c.saved(settings()), "the store changed before Ok");
        button(dialog, "btnOk")->click();
        // Clicking btnOk has to close the dialog with QDialog::Accepted, not only save.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(c.saved(settings()));
        // The next start reads the same.
        QVERIFY(c.saved(m_hive->reopenSettings()));
    }

    // Reuses the same rows, so every case is checked both ways.
    void controlShowsStoredValue_data() { controlWritesItsSetting_data(); }
    void controlShowsStoredValue() {
        QFETCH(int, index);
        const ControlCase c = controlCases().at(index);
        // The value is stored before construction because the dialog only reads the store then.
        c.store(settings());
        TFrmOptions dialog(settings());
        QVERIFY(c.shown(dialog));
        // Confirming without a change keeps what was stored.
        button(dialog, "btnOk")->click();
        // The second dialog is built over the reopened store, so it sees what the unchanged Ok
        // actually wrote, not cached values.
        TFrmOptions again(m_hive->reopenSettings());
        QVERIFY(c.shown(again));
    }

    void cancelWritesNothing() {
        // The cached values are saved first so that the "before" export already contains them.
        settings().SaveCached();
        // Lists that are seeded with their defaults when first read.
        settings().TranslationEntries();
        settings().FilterPatterns();
        // The byte comparison at the end catches any value that changed. A rewrite of identical
        // values would still compare equal.
        const QByteArray before = exported(settings(), m_hive->filePath(QStringLiteral("before.reg")));
        QVERIFY(!before.isEmpty());
        TFrmOptions dialog(settings());
        // Every case's change and both list additions go into one dialog, so Cancel has to drop
        // all of them together.
        for (const ControlCase &c : controlCases()) c.change(dialog);
        field(dialog, "edtFilterPattern")->setText(QStringLiteral("ads.test/*"));
        button(dialog, "btnFilterAdd")->click();
        field(dialog, "edtAllowedSite")->setText(QStringLiteral("allowed.test"));
        button(dialog, "btnAllowedInsert")->click();
        button(dialog, "btnCancel")->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // The store is reopened before exporting, so what is compared is what was really written,
        // not the in-memory state.
        QCOMPARE(exported(m_hive->reopenSettings(), m_hive->filePath(QStringLiteral("after.reg"))), before);
    }

    // Checks the page tree, the title label and page switching, without ever showing the dialog.
    void treeLeadsToPages() {
        TFrmOptions dialog(settings());
        const QStringList shown = dialog.ShownPageIdentifiers();
        // The tree keeps the order of the full list; the pages built elsewhere are left out.
        QStringList expected = TFrmOptions::PageIdentifiers();
        // Pages absent from this tree are removed from the full list. The shown list must match
        // the rest exactly, in the same order.
        for (const char *absent : {"tvNode_History", "tvNode_Proxy"}) expected.removeAll(QLatin1String(absent));
        QCOMPARE(shown, expected);
        // A new dialog opens at the Interface page, and the title label names it.
        QCOMPARE(dialog.CurrentPageIdentifier(), QStringLiteral("tvNode_Interface"));
        auto *title = control<QLabel>(dialog, "pnlTitle");
        QCOMPARE(title->text(), QStringLiteral("Interface"));
        QVERIFY(dialog.SelectPage(QStringLiteral("tvNode_PopupBlocker")));
        QCOMPARE(title->text(), QStringLiteral("Pop-up Blocker"));
        // The dialog is never shown, so plain isVisible would be false for every widget.
        // isVisibleTo(&dialog) checks visibility relative to the dialog instead.
        QVERIFY(control<QWidget>(dialog, "tbsPopupFilter")->isVisibleTo(&dialog));
        QVERIFY(!control<QWidget>(dialog, "tbsInterface")->isVisibleTo(&dialog));
        QVERIFY(dialog.SelectPage(QStringLiteral("tvNode_NewTabs")));
        QCOMPARE(title->text(), QStringLiteral("New Tabs"));
        // An unknown identifier returns false and leaves the current page where it was.
        QVERIFY(!dialog.SelectPage(QStringLiteral("tvNode_Nothing")));
        QCOMPARE(dialog.CurrentPageIdentifier(), QStringLiteral("tvNode_NewTabs"));
    }

    // Bit fields keep only the bits their boxes stand for; the pop-up value is normalised.
    void bitFieldsWriteOnlyTheirBits_data() {
        // Stores two bit fields and presses Ok without changing anything. Each saved value has to
        // keep only the bits that have boxes.
        QTest::addColumn<int>("storedDownload");
        QTest::addColumn<int>("storedNewTab");
        QTest::addColumn<int>("savedDownload");
        QTest::addColumn<int>("savedNewTab");
        // 0xFFFF keeps 0x7F0 for downloads and 63 (bits 1 to 32) for new tabs, so those are the
        // two masks.
        QTest::newRow("every bit") << 0xFFFF << 0xFFFF << 0x7F0 << 63;
        // 0x1, 0x8 and 0x800 all lie outside 0x7F0, and 64 and 128 lie outside 63, so both fields
        // save as 0.
        QTest::newRow("unlisted bits only") << (0x1 | 0x8 | 0x800) << (64 | 128) << 0 << 0;
        // 0x210 is 0x200 | 0x10, both inside 0x7F0, and 33 is 32 | 1, both inside 63. Both values
        // come back unchanged.
        QTest::newRow("listed bits kept") << 0x210 << 33 << 0x210 << 33;
    }
    void bitFieldsWriteOnlyTheirBits() {
        QFETCH(int, storedDownload);
        QFETCH(int, storedNewTab);
        QFETCH(int, savedDownload);
        QFETCH(int, savedNewTab);
        settings().SetDownloadAndExecution(storedDownload);
        settings().SetOpenNewTab(storedNewTab);
        TFrmOptions dialog(settings());
        button(dialog, "btnOk")->click();
        // Downloads are read from the live store and new tabs from a reopened one, so both paths
        // get tested.
        QCOMPARE(settings().DownloadAndExecution(), savedDownload);
        QCOMPARE(m_hive->reopenSettings().OpenNewTab(), savedNewTab);
    }

    void startUpGroupRules() {
        // Mode 3 selects the group radio. The stored group path points to a file that is never
        // created.
        settings().SetStartUpMode(3);
        settings().SetStartUpGroup(m_hive->filePath(QStringLiteral("gone.KRGrp")));
        {
            TFrmOptions dialog(settings());
            // A group file that no longer exists shows as an empty field.
            QVERIFY(field(dialog, "edtStartUpGroup")->text().isEmpty());
            // The field is enabled because the stored mode 3 checks rbGroup. Choosing another
            // start-up radio disables both the field and the "..." button.
            QVERIFY(field(dialog, "edtStartUpGroup")->isEnabled());
            radio(dialog, "rbBlankPage")->click();
            QVERIFY(!field(dialog, "edtStartUpGroup")->isEnabled());
            QVERIFY(!control<QToolButton>(dialog, "btnStartUpGroup")->isEnabled());
            radio(dialog, "rbGroup")->click();
            QVERIFY(field(dialog, "edtStartUpGroup")->isEnabled());
            QVERIFY(control<QToolButton>(dialog, "btnStartUpGroup")->isEnabled());
        }
        // The "..." button picks a group file.
        const QString group = m_hive->filePath(kGroupFileName);
        // An empty file is created so that the picked group exists when the dialog validates it.
        QFile file(group);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        OptionsServices services;
        // The fake file dialog returns the group only when the filter mentions *.KRGrp, so the
        // button must offer that filter.
        services.openFile = [group](QWidget *, const QString &, const QString &, const QString &filter) {
            return filter.contains(QLatin1String("*.KRGrp")) ? group : QString();
        };
        TFrmOptions dialog(settings(), services);
        control<QToolButton>(dialog, "btnStartUpGroup")->click();
        QCOMPARE(field(dialog, "edtStartUpGroup")->text(), group);
        button(dialog, "btnOk")->click();
        QCOMPARE(m_hive->reopenSettings().StartUpGroup(), group);
        // Picking a file changes only the path. The start-up mode stays at 3.
        QCOMPARE(settings().StartUpMode(), 3);
    }

    // Checks which tab controls get enabled or disabled as boxes and radios change, on a fresh
    // store.
    void tabEnablingRules() {
        TFrmOptions dialog(settings());
        // Scroll mode radios follow the scroll-button box; the hint radios the hint box.
        QVERIFY(radio(dialog, "rbScrollOnly")->isEnabled());
        box(dialog, "cbTabsShowUDBtn")->click();
        QVERIFY(!radio(dialog, "rbScrollOnly")->isEnabled());
        QVERIFY(!radio(dialog, "rbScrollActivate")->isEnabled());
        box(dialog, "cbTabsShowUDBtn")->click();
        QVERIFY(radio(dialog, "rbScrollActivate")->isEnabled());
        QVERIFY(radio(dialog, "rbHintBottom")->isEnabled());
        box(dialog, "cbTabsShowHint")->click();
        QVERIFY(!radio(dialog, "rbHintBottom")->isEnabled());
        QVERIFY(!radio(dialog, "rbHintTop")->isEnabled());
        // Positions 3 and 4 tick the multi-line box and disable it; 1 and 2 enable it again.
        QCheckBox *multiLine = box(dialog, "cbTabsMultiLine");
        // The loop below relies on the box starting cleared on the fresh store.
        QVERIFY(!multiLine->isChecked());
        // Before each side, the position goes back to top and the box is cleared, so each side
        // radio has to tick and lock the box on its own.
        for (const char *side : {"rbTabsLeft", "rbTabsRight"}) {
            radio(dialog, "rbTabsTop")->click();
            multiLine->setChecked(false);
            radio(dialog, side)->click();
            QVERIFY(multiLine->isChecked());
            QVERIFY(!multiLine->isEnabled());
        }
        // Bottom enables the box again but keeps the tick that the side position set. Ok then
        // saves position 2 with multi-line on.
        radio(dialog, "rbTabsBottom")->click();
        QVERIFY(multiLine->isEnabled());
        QVERIFY(multiLine->isChecked());
        button(dialog, "btnOk")->click();
        QCOMPARE(settings().TabsPosition(), 2);
        QVERIFY(settings().TabsMultiLine());
    }

    // A stored side position overrides a stored multi-line off. Ok writes multi-line as true, as
    // the box showed.
    void storedSidePositionShowsMultiLineFixed() {
        settings().SetTabsPosition(4);
        settings().SetTabsMultiLine(false);
        TFrmOptions dialog(settings());
        QVERIFY(box(dialog, "cbTabsMultiLine")->isChecked());
        QVERIFY(!box(dialog, "cbTabsMultiLine")->isEnabled());
        button(dialog, "btnOk")->click();
        QCOMPARE(settings().TabsPosition(), 4);
        QVERIFY(settings().TabsMultiLine());
    }

    // A null typed value means the field is left alone. A literal "" gives an empty but non-null
    // QString, so the empty row really clears the field.
    void slideShowInterval_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("saved");
        // 100 is below 200 and is shown raised to 200.
        QTest::newRow("stored 100 shows 200") << 100 << "200" << QString() << 200;
        // A typed 50 is likewise raised to 200 when saved.
        QTest::newRow("typed 50 saves 200") << 2000 << "2000"
                                            << "50" << 200;
        // Text that is not a number saves as 2000, not as the stored 5000.
        QTest::newRow("not a number saves 2000") << 5000 << "5000"
                                                 << "abc" << 2000;
        QTest::newRow("empty saves 2000") << 5000 << "5000"
                                          << "" << 2000;
        // No upper limit applies: eight nines are saved as they are.
        QTest::newRow("eight digits") << 2000 << "2000"
                                      << "99999999" << 99999999;
    }
    void slideShowInterval() {
        QFETCH(int, stored);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(int, saved);
        settings().SetSlideShowInterval(stored);
        TFrmOptions dialog(settings());
        QLineEdit *interval = field(dialog, "edtSlideShowInterval");
        QCOMPARE(interval->text(), shown);
        // Only the null row skips setText, so an empty string still replaces the shown text.
        if (!typed.isNull()) interval->setText(typed);
        button(dialog, "btnOk")->click();
        QCOMPARE(settings().SlideShowInterval(), saved);
    }

    void mouseNavigationRules() {
        // Trails are stored on, and mouse navigation is expected to start enabled on the fresh
        // store.
        settings().SetMN_ShowTrails(true);
        TFrmOptions dialog(settings());
        QCheckBox *enabled = box(dialog, "cbMouseNavigation");
        QCheckBox *trails = box(dialog, "cbMouseTrails");
        QVERIFY(enabled->isChecked());
        QVERIFY(trails->isEnabled() && trails->isChecked());
        // Unticking navigation disables and clears the trails box. Ticking it again brings back
        // the earlier tick.
        enabled->click();
        QVERIFY(!trails->isEnabled());
        QVERIFY(!trails->isChecked());
        enabled->click();
        QVERIFY(trails->isEnabled() && trails->isChecked());
        // Letters other than U, D, L and R are refused; the rest shows in upper case.
        QLineEdit *gesture = field(dialog, "edtMN_Stop");
        gesture->clear();
        gesture->setFocus();
        // Of "dxl,r2q", x and q are refused, while the comma and the digit 2 pass. The accepted
        // letters are shown in upper case, giving "DL,R2".
        QTest::keyClicks(gesture, QStringLiteral("dxl,r2q"));
        QCOMPARE(gesture->text(), QStringLiteral("DL,R2"));
        QLineEdit *timeOut = field(dialog, "edtMNTimeOut");
        timeOut->clear();
        // The time-out field refuses the letter, so "7a0" becomes "70".
        QTest::keyClicks(timeOut, QStringLiteral("7a0"));
        QCOMPARE(timeOut->text(), QStringLiteral("70"));
        // An empty time-out saves as 500, as the check below states. Navigation is switched off
        // before Ok, so trails save as off even though they were stored on.
        timeOut->clear();
        enabled->click();
        button(dialog, "btnOk")->click();
        // Reloads the cached mouse-navigation values so the getters return what Ok wrote.
        settings().LoadCached();
        QCOMPARE(settings().MN_Stop(), QStringLiteral("DL,R2"));
        QCOMPARE(settings().MN_TimeOut(), 500);  // no number: 500
        QVERIFY(!settings().MN_Enabled());
        QVERIFY(!settings().MN_ShowTrails());
    }

    // Each row stores one pop-up value and states the boxes expected and the value saved after an
    // unchanged Ok. Bit 1 is Smart, 2 Trusted, 4 Allowed and 8 Engine.
    void popupBoxes_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("smart");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("subEnabled");
        QTest::addColumn<int>("savedUnchanged");
        // With only bit 8, Smart is off, and Trusted and Allowed show ticked but disabled. Ok
        // saves 8 | 4 | 2 = 14.
        QTest::newRow("engine's rule 8") << 8 << false << true << true << false << 14;
        // 1 | 2 | 4 ticks and enables everything and saves 7 unchanged.
        QTest::newRow("all switches 7") << 7 << true << true << true << true << 7;
        // Smart alone enables the two sub-boxes but leaves them clear. It saves 1.
        QTest::newRow("smart only 1") << 1 << true << false << false << true << 1;
        // 0 shows Allowed ticked and Trusted clear, both disabled. It still saves 0.
        QTest::newRow("off 0") << 0 << false << false << true << false << 0;
    }
    void popupBoxes() {
        QFETCH(int, stored);
        QFETCH(bool, smart);
        QFETCH(bool, trusted);
        QFETCH(bool, allowed);
        QFETCH(bool, subEnabled);
        QFETCH(int, savedUnchanged);
        settings().SetPopupBlocker(stored);
        TFrmOptions dialog(settings());
        QCOMPARE(box(dialog, "cbPopupSmart")->isChecked(), smart);
        QCOMPARE(box(dialog, "cbPopupTrusted")->isChecked(), trusted);
        QCOMPARE(box(dialog, "cbPopupAllowed")->isChecked(), allowed);
        QCOMPARE(box(dialog, "cbPopupTrusted")->isEnabled(), subEnabled);
        QCOMPARE(box(dialog, "cbPopupAllowed")->isEnabled(), subEnabled);
        // The engine box mirrors bit 8 of the stored value in every row.
        QCOMPARE(box(dialog, "cbPopupEngine")->isChecked(), bool(stored & 8));
        button(dialog, "btnOk")->click();
        QCOMPARE(settings().PopupBlocker(), savedUnchanged);
    }

    void popupSmartFilterTickRestoresStoredBits() {
        // Stored 1 | 2 = 3: Smart and Trusted on, Allowed off.
        settings().SetPopupBlocker(1 | 2);
        TFrmOptions dialog(settings());
        QCheckBox *smart = box(dialog, "cbPopupSmart");
        // While Smart is off, both sub-boxes show ticked.
        smart->click();
        QVERIFY(box(dialog, "cbPopupTrusted")->isChecked() && box(dialog, "cbPopupAllowed")->isChecked());
        smart->click();
        // Ticked again: the sub-boxes show the stored bits 2 and 4 and can be changed.
        QVERIFY(box(dialog, "cbPopupTrusted")->isChecked());
        QVERIFY(!box(dialog, "cbPopupAllowed")->isChecked());
        QVERIFY(box(dialog, "cbPopupAllowed")->isEnabled());
        // Ticking Allowed adds bit 4, so Ok saves 1 | 2 | 4 = 7.
        box(dialog, "cbPopupAllowed")->click();
        button(dialog, "btnOk")->click();
        QCOMPARE(settings().PopupBlocker(), 7);
    }

    void allowedSitesList() {
        // One site is stored, so the list starts with one row and nothing selected, and Delete is
        // disabled.
        settings().SaveAllowedSites({QStringLiteral("b.test")});
        TFrmOptions dialog(settings());
        auto *list = control<QListWidget>(dialog, "lvAllowedSites");
        QLineEdit *site = field(dialog, "edtAllowedSite");
        QCOMPARE(list->count(), 1);
        QVERIFY(!button(dialog, "btnAllowedDelete")->isEnabled());
        // Only the host of an address, in lower case.
        site->setText(QStringLiteral("HTTPS://Www.Example.TEST/path/page.html?q=1"));
        button(dialog, "btnAllowedInsert")->click();
        QCOMPARE(list->count(), 2);
        // The added row becomes current and the field is cleared, which enables Delete.
        QCOMPARE(list->currentItem()->text(), QStringLiteral("www.example.test"));
        QVERIFY(site->text().isEmpty());
        QVERIFY(button(dialog, "btnAllowedDelete")->isEnabled());
        // Again: the row is only selected, and the field keeps its text.
        list->clearSelection();
        site->setText(QStringLiteral("www.EXAMPLE.test"));
        site->setFocus();
        // Return in the field acts like Insert and does not accept the dialog. For a host that is
        // already listed, it only selects the row.
        QTest::keyClick(site, Qt::Key_Return);
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->selectedItems().value(0)->text(), QStringLiteral("www.example.test"));
        QCOMPARE(site->text(), QStringLiteral("www.EXAMPLE.test"));
        QVERIFY(dialog.result() != QDialog::Accepted);
        // Text made only of spaces is refused, and the count stays at 2.
        site->setText(QStringLiteral("   "));
        button(dialog, "btnAllowedInsert")->click();
        QCOMPARE(list->count(), 2);
        // Delete takes every selected row and selects the row that took their place.
        for (const char *host : {"c.test", "d.test"}) {
            site->setText(QLatin1String(host));
            button(dialog, "btnAllowedInsert")->click();
        }
        list->clearSelection();
        // The rows are kept in alphabetical order, so b.test and c.test are rows 0 and 1.
        list->item(0)->setSelected(true);  // b.test
        list->item(1)->setSelected(true);  // c.test
        button(dialog, "btnAllowedDelete")->click();
        QCOMPARE(list->count(), 2);
        // After both selected rows go, d.test moves into row 0 and becomes current.
        QCOMPARE(list->currentItem()->text(), QStringLiteral("d.test"));
        button(dialog, "btnOk")->click();
        // The saved list keeps the same alphabetical order.
        QCOMPARE(m_hive->reopenSettings().AllowedSites(),
                 QStringList({QStringLiteral("d.test"), QStringLiteral("www.example.test")}));
    }

    void contentFilterList() {
        // Two patterns are stored, and the import and export files live inside the hive's folder.
        settings().SaveFilterPatterns({QStringLiteral("*/banner/*"), QStringLiteral("tracker.test/*")});
        QList<QString> informed;
        const QString importFile = m_hive->filePath(QStringLiteral("import.txt"));
        const QString exportFile = m_hive->filePath(QStringLiteral("export.txt"));
        QFile source(importFile);
        QVERIFY(source.open(QIODevice::WriteOnly));
        // The import text has padded spaces, CRLF line ends, an empty line, a pattern already in
        // the list and mixed case.
        source.write("  */AdServer/*  \r\n\r\ntracker.test/*\n*/pixel.gif\n");
        source.close();
        OptionsServices services;
        // The fake open dialog always returns the import file. The fake save dialog returns the
        // export file only when the suffix asked for is txt.
        services.openFile = [&](QWidget *, const QString &, const QString &, const QString &) { return importFile; };
        services.saveFile = [&](QWidget *, const QString &, const QString &, const QString &, const QString &suffix) {
            return suffix == QLatin1String("txt") ? exportFile : QString();
        };
        services.inform = [&](QWidget *, const QString &text) { informed << text; };
        TFrmOptions dialog(settings(), services);
        auto *list = control<QListWidget>(dialog, "lvContentFilter");
        QLineEdit *pattern = field(dialog, "edtFilterPattern");
        const int before = list->count();
        pattern->setText(QStringLiteral("HTTP://Ads.Example.TEST/*"));
        button(dialog, "btnFilterAdd")->click();
        QCOMPARE(list->count(), before + 1);
        QCOMPARE(list->currentItem()->text(), QStringLiteral("ads.example.test/*"));
        pattern->setText(QStringLiteral("ads.EXAMPLE.test/*"));
        pattern->setFocus();
        // This pattern differs from the one just added only in letter case. Return must not add
        // it, must keep the typed text and must not accept the dialog.
        QTest::keyClick(pattern, Qt::Key_Return);
        QVERIFY(dialog.result() != QDialog::Accepted);
        QCOMPARE(list->count(), before + 1);
        QCOMPARE(pattern->text(), QStringLiteral("ads.EXAMPLE.test/*"));
        // Finding as one types: a row beginning with the text first, else one containing it.
        pattern->clear();
        QTest::keyClicks(pattern, QStringLiteral("TRACK"));
        QCOMPARE(list->currentItem()->text(), QStringLiteral("tracker.test/*"));
        pattern->clear();
        QTest::keyClicks(pattern, QStringLiteral("banner"));
        QCOMPARE(list->currentItem()->text(), QStringLiteral("*/banner/*"));
        // Import adds the new lines trimmed and in lower case; export writes every row.
        button(dialog, "btnFilterImport")->click();
        QCOMPARE(list->findItems(QStringLiteral("*/adserver/*"), Qt::MatchExactly).size(), 1);
        // The pattern that was already listed is not added a second time, and an import that
        // succeeds raises no message.
        QCOMPARE(list->findItems(QStringLiteral("tracker.test/*"), Qt::MatchExactly).size(), 1);
        QCOMPARE(list->findItems(QStringLiteral("*/pixel.gif"), Qt::MatchExactly).size(), 1);
        QVERIFY(informed.isEmpty());
        button(dialog, "btnFilterExport")->click();
        QFile written(exportFile);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Splitting with SkipEmptyParts ignores a trailing newline. There must be exactly one line
        // per row.
        const QStringList lines = QString::fromUtf8(written.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), list->count());
        QVERIFY(lines.contains(QStringLiteral("ads.example.test/*")));
        button(dialog, "btnOk")->click();
        const QStringList saved = m_hive->reopenSettings().FilterPatterns();
        for (const char *expected : {"ads.example.test/*", "*/adserver/*", "*/pixel.gif", "*/banner/*"})
            QVERIFY2(saved.contains(QLatin1String(expected)), expected);
    }

    // The imported lists' dialog, opened from the page, stores at once; the page takes that over
    // and keeps what was changed on it before.
    void filterListsDialogChangesReachThePage() {
        settings().SaveFilterPatterns({QStringLiteral("*/banner/*"), QStringLiteral("tracker.test/*")});
        OptionsServices services;
        // The fake lists dialog writes to the store directly: it drops one pattern, adds one and
        // turns the filter on.
        services.showFilterLists = [this](QWidget *) {
            QStringList patterns = settings().FilterPatterns();
            patterns.removeAll(QStringLiteral("*/banner/*"));
            patterns << QStringLiteral("from.lists.test/*");
            settings().SaveFilterPatterns(patterns);
            settings().SetContentFilter(true);
        };
        TFrmOptions dialog(settings(), services);
        auto *list = control<QListWidget>(dialog, "lvContentFilter");
        QVERIFY(!button(dialog, "btnFilterLists")->isHidden());
        field(dialog, "edtFilterPattern")->setText(QStringLiteral("typed.here/*"));
        // A pattern is added on the page before the lists dialog opens, and it has to survive the
        // page re-reading the store.
        button(dialog, "btnFilterAdd")->click();
        button(dialog, "btnFilterLists")->click();
        // After the lists dialog closes, the page shows the store's new switch and patterns
        // together with the unsaved typed row.
        QVERIFY(box(dialog, "cbContentFilter")->isChecked());
        QCOMPARE(list->findItems(QStringLiteral("from.lists.test/*"), Qt::MatchExactly).size(), 1);
        QVERIFY(list->findItems(QStringLiteral("*/banner/*"), Qt::MatchExactly).isEmpty());
        QCOMPARE(list->findItems(QStringLiteral("typed.here/*"), Qt::MatchExactly).size(), 1);
        button(dialog, "btnOk")->click();
        const QStringList saved = m_hive->reopenSettings().FilterPatterns();
        QVERIFY(saved.contains(QStringLiteral("typed.here/*")) && saved.contains(QStringLiteral("from.lists.test/*")));
        QVERIFY(!saved.contains(QStringLiteral("*/banner/*")));
    }

    void importRefusesWhatIsNoFile() {
        OptionsServices services;
        QList<QString> informed;
        services.openFile = [](QWidget *, const QString &, const QString &, const QString &) {
            // /dev/zero exists but is a device, not a regular file. The import is expected to add
            // no rows and show exactly one message.
            return QStringLiteral("/dev/zero");
        };
        services.inform = [&](QWidget *, const QString &text) { informed << text; };
        TFrmOptions dialog(settings(), services);
        const int before = control<QListWidget>(dialog, "lvContentFilter")->count();
        button(dialog, "btnFilterImport")->click();
        QCOMPARE(control<QListWidget>(dialog, "lvContentFilter")->count(), before);
        QCOMPARE(informed.size(), 1);
    }

    void translationList() {
        QList<QString> informed;
        OptionsServices services;
        services.inform = [&](QWidget *, const QString &text) { informed << text; };
        TFrmOptions dialog(settings(), services);
        auto *list = control<QTreeWidget>(dialog, "lvTranslation");
        // The translation list is seeded with entries, so it is never empty at the start.
        const int before = list->topLevelItemCount();
        QVERIFY(before > 0);
        QLineEdit *title = field(dialog, "edtTransTitle");
        QLineEdit *url = field(dialog, "edtTransURL");
        // An address without a placeholder is refused with the message.
        title->setText(QStringLiteral("Plain"));
        url->setText(QStringLiteral("http://translate.test/"));
        // The address has no placeholder, so it is refused. The message names [%UTF8URL%] and says
        // the URL must include one.
        button(dialog, "btnTransInsert")->click();
        QCOMPARE(list->topLevelItemCount(), before);
        QCOMPARE(informed.size(), 1);
        QVERIFY(informed.first().contains(QLatin1String("[%UTF8URL%]")));
        QVERIFY(informed.first().contains(QLatin1String("URL must include")));
        // An address with [%url%] is accepted. The new row goes in at the top and both fields are
        // cleared.
        url->setText(QStringLiteral("http://translate.test/?u=[%url%]"));
        button(dialog, "btnTransInsert")->click();
        QCOMPARE(list->topLevelItemCount(), before + 1);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Plain"));
        QVERIFY(title->text().isEmpty() && url->text().isEmpty());
        // Selecting copies a row into the fields; Update writes them back and disables itself.
        list->setCurrentItem(list->topLevelItem(1));
        QCOMPARE(title->text(), list->topLevelItem(1)->text(0));
        title->setText(QStringLiteral("Renamed"));
        button(dialog, "btnTransUpdate")->click();
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("Renamed"));
        QVERIFY(!button(dialog, "btnTransUpdate")->isEnabled());
        // Moving: not past either end, the row stays selected.
        list->setCurrentItem(list->topLevelItem(0));
        control<QToolButton>(dialog, "btnTransUp")->click();
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Plain"));
        control<QToolButton>(dialog, "btnTransDown")->click();
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("Plain"));
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("Plain"));
        button(dialog, "btnOk")->click();
        // The reopened store has one entry more than before, in the order the list ended with.
        const QList<NamedText> saved = m_hive->reopenSettings().TranslationEntries();
        QCOMPARE(saved.size(), before + 1);
        QCOMPARE(saved.at(0).name, QStringLiteral("Renamed"));
        QCOMPARE(saved.at(1).name, QStringLiteral("Plain"));
        QCOMPARE(saved.at(1).text, QStringLiteral("http://translate.test/?u=[%url%]"));
    }

    void tabColorsAndCustomColors() {
        OptionsServices services;
        // The fake chooser sets the colour, sets custom slot 1 and returns true, as an accepted
        // colour dialog would.
        services.chooseColor = [](QColorDialog &dialog) {
            dialog.setCurrentColor(QColor(0x11, 0x22, 0x33));
            QColorDialog::setCustomColor(1, QColor(0x44, 0x55, 0x66));
            return true;
        };
        TFrmOptions dialog(settings(), services);
        QVERIFY(!button(dialog, "btnInactiveTabColor")->isHidden());
        button(dialog, "btnInactiveTabColor")->click();
        button(dialog, "btnOk")->click();
        settings().LoadCached();
        // QColor(0x11, 0x22, 0x33) is stored as 0x332211, with red in the low byte.
        QCOMPARE(settings().InactiveTabColor(), 0x332211);
        QCOMPARE(settings().ActiveTabFontColor(), int(0x80000008u));  // the system colour stays one
        QStringList colors;
        // The custom colours come back as 16 "ColorX=" entries. Slot 1's (0x44, 0x55, 0x66) is
        // written as 665544, in the same reversed byte order, and the other two entries are
        // compared with fixed texts.
        settings().ReadCustomColors(colors);
        QCOMPARE(colors.size(), 16);
        QCOMPARE(colors.at(0), QStringLiteral("ColorA=EB8876"));
        QCOMPARE(colors.at(1), QStringLiteral("ColorB=665544"));
        QCOMPARE(colors.at(14), QStringLiteral("ColorO=1FFFFFF"));
    }

    void backupSettingsExportsAtOnce() {
        const QString file = m_hive->filePath(QStringLiteral("backup.reg"));
        OptionsServices services;
        QString title;
        // Records the caption, and returns the file only for a *.reg filter with the reg suffix.
        services.saveFile = [&](QWidget *, const QString &caption, const QString &, const QString &filter,
                                const QString &suffix) {
            title = caption;
            return filter.contains(QLatin1String("*.reg")) && suffix == QLatin1String("reg") ? file : QString();
        };
        settings().SetStartPage(QStringLiteral("http://backup.test/"));
        TFrmOptions dialog(settings(), services);
        // The backup is written as soon as the button is clicked. The dialog is cancelled
        // afterwards and the file is still there.
        button(dialog, "btnBackupSettings")->click();
        QCOMPARE(title, QStringLiteral("Backup Settings"));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // A registry file: UTF-16 with its byte-order mark.
        const QByteArray bytes = written.readAll();
        // FF FE is the little-endian UTF-16 byte-order mark. The text after it is read as pairs of
        // bytes.
        QVERIFY(bytes.startsWith("\xFF\xFE"));
        const QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
        QVERIFY(text.contains(QLatin1String("http://backup.test/")));
        button(dialog, "btnCancel")->click();
    }

    void enterAndEscape() {
        settings().SetStartPage(QStringLiteral("http://before.test/"));
        {
            TFrmOptions dialog(settings());
            // The dialog is shown here because key handling needs an exposed window.
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            dialog.SelectPage(QStringLiteral("tvNode_Startup"));
            QLineEdit *home = field(dialog, "edtStartPage");
            home->setFocus();
            home->setText(QStringLiteral("http://typed.test/"));
            // Return and then Escape inside the start-page field neither close the dialog nor
            // save.
            QTest::keyClick(home, Qt::Key_Return);
            QTest::keyClick(home, Qt::Key_Escape);
            QVERIFY(dialog.isVisible());
            QCOMPARE(settings().StartPage(), QStringLiteral("http://before.test/"));
            dialog.SelectPage(QStringLiteral("tvNode_Confirmations"));
            QCheckBox *confirm = box(dialog, "cbConfirmCloseAll");
            confirm->setFocus();
            // Return on a checkbox accepts the dialog, which saves the address typed earlier.
            QTest::keyClick(confirm, Qt::Key_Return);
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(settings().StartPage(), QStringLiteral("http://typed.test/"));
        }
        TFrmOptions dialog(settings());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // A change made before Escape in the tree must be dropped, and the dialog is rejected.
        box(dialog, "cbFSHideTabs")->click();
        auto *tree = control<QTreeWidget>(dialog, "tvSelect");
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!settings().FullScreen_HideTabs());
    }

    // Every page in English and in a language with longer words: no text is cut, and at the
    // default font the dialog keeps its 600 x 420 client area. With ONDREL_PICTURES set to a
    // folder, each page is saved there as a picture.
    void everyPageFitsItsTexts_data() {
        QTest::addColumn<QString>("language");
        // An empty path stands for the built-in English texts.
        QTest::newRow("english") << QString();
        QTest::newRow("german") << QStringLiteral(ONDREL_LANGUAGES_DIR "/german.ini");
        QTest::newRow("russian") << QStringLiteral(ONDREL_LANGUAGES_DIR "/russian.ini");
    }
    void everyPageFitsItsTexts() {
        QFETCH(QString, language);
        settings().SetCurrentLanguage(language);
        TFrmOptions dialog(settings());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Only English is held to exactly 600 x 420. Other languages may grow the dialog but never
        // make it smaller.
        if (language.isEmpty()) QCOMPARE(dialog.size(), QSize(600, 420));
        QVERIFY(dialog.width() >= 600 && dialog.height() >= 420);
        const QString folder = qEnvironmentVariable("ONDREL_PICTURES");
        for (const QString &page : dialog.ShownPageIdentifiers()) {
            QVERIFY(dialog.SelectPage(page));
            // Lets layout settle after the page switch before sizes are measured.
            QApplication::processEvents();
            QStringList cut;
            for (QWidget *widget : dialog.findChildren<QWidget *>()) {
                // Hidden widgets and widgets without an object name are skipped.
                if (!widget->isVisible() || widget->objectName().isEmpty()) continue;
                const auto *label = qobject_cast<QLabel *>(widget);
                const bool wraps = label && label->wordWrap();
                // A word-wrapping label has to be as tall as its text needs at its width. Any
                // other label or button has to be at least as wide as its minimum size hint.
                const bool fits = wraps ? widget->height() >= label->heightForWidth(widget->width())
                                        : widget->width() >= widget->minimumSizeHint().width();
                if ((qobject_cast<QAbstractButton *>(widget) || label) && !fits) cut << widget->objectName();
            }
            QVERIFY2(cut.isEmpty(), qPrintable(page + QStringLiteral(": ") + cut.join(u' ')));
            // Each picture is named by language and page identifier, for example
            // english-tvNode_Interface.png.
            if (!folder.isEmpty())
                dialog.grab().save(folder + u'/' +
                                   (language.isEmpty() ? QStringLiteral("english") : QFileInfo(language).baseName()) + u'-' +
                                   page + QStringLiteral(".png"));
        }
    }

    void showOptionsOpensAtPage_data() {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");
        QTest::newRow("pop-up settings") << "tvNode_PopupBlocker"
                                         << "tvNode_PopupBlocker"
                                         << "Pop-up Blocker";
        QTest::newRow("content filter") << "tvNode_ContentFilter"
                                        << "tvNode_ContentFilter"
                                        << "Content Filter";
        QTest::newRow("translation") << "tvNode_Translation"
                                     << "tvNode_Translation"
                                     << "Translation";
        QTest::newRow("tab colours") << "tvNode_TabColors"
                                     << "tvNode_TabColors"
                                     << "Tab Colors";
        QTest::newRow("add-ons") << "tvNode_ManageAddons"
                                 << "tvNode_ManageAddons"
                                 << "Manage Add-ons";
        // The proxy list's page is not in this tree yet.
        QTest::newRow("proxy list, not built") << "tvNode_Proxy"
                                               << "tvNode_Interface"
                                               << "Interface";
        QTest::newRow("unknown") << "tvNode_Unknown"
                                 << "tvNode_Interface"
                                 << "Interface";
        QTest::newRow("empty: the command") << ""
                                            << "tvNode_Interface"
                                            << "Interface";
        // Identifiers are matched with their exact letter case.
        QTest::newRow("letter case counts") << "TVNODE_POPUPBLOCKER"
                                            << "tvNode_Interface"
                                            << "Interface";
    }
    void showOptionsOpensAtPage() {
        QFETCH(QString, identifier);
        QFETCH(QString, page);
        QFETCH(QString, title);
        test::PageAreaHarness area;
        test::PartContext host(area.settings(), area.start(), &area.window());
        OptionsPart part;
        // The part gets its context before ShowOptions is called.
        part.Created(host.context());
        int shown = 0;
        QString shownPage, shownTitle;
        // ShowOptions is expected to return only after the dialog closes, because the counts are
        // checked right after it. The timer runs inside the dialog's event loop.
        connect(&part, &OptionsPart::dialogShown, this, [&](TFrmOptions *dialog) {
            ++shown;
            shownPage = dialog->CurrentPageIdentifier();
            shownTitle = dialog->findChild<QLabel *>(QStringLiteral("pnlTitle"))->text();
            QTimer::singleShot(0, dialog, [&part, dialog] {
                // One dialog at most: a second opening while it is open does nothing.
                part.ShowOptions(QStringLiteral("tvNode_Interface"));
                dialog->reject();
            });
        });
        part.ShowOptions(identifier);
        QCOMPARE(shown, 1);
        QCOMPARE(shownPage, page);
        QCOMPARE(shownTitle, title);
        // Once the dialog is closed, the part no longer holds an open dialog.
        QVERIFY(!part.OpenDialog());
        // Each opening makes a new dialog.
        part.ShowOptions(identifier);
        QCOMPARE(shown, 2);
    }

    void myOptionsCommandIsInTheToolsMenu() {
        test::PageAreaHarness area;
        test::PartContext host(area.settings(), area.start(), &area.window());
        OptionsPart part;
        part.Created(host.context());
        // Created registers the command by name, and the Tools menu lists it by its object name.
        QAction *command = host.commands().Find(QStringLiteral("actOptions_MyOptions"));
        QVERIFY(command);
        QCOMPARE(command->text(), QStringLiteral("Advanced &Options..."));
        QVERIFY(host.menus().Entries(QStringLiteral("pmiTools")).contains(command->objectName()));
        QString shownPage;
        connect(&part, &OptionsPart::dialogShown, this, [&](TFrmOptions *dialog) {
            shownPage = dialog->CurrentPageIdentifier();
            // The reject is posted so that it runs inside the dialog's own loop and ends it.
            QTimer::singleShot(0, dialog, &QDialog::reject);
        });
        command->trigger();
        QCOMPARE(shownPage, QStringLiteral("tvNode_Interface"));
    }

    void leavesFullScreenBeforeSaving() {
        test::PageAreaHarness area;
        test::PartContext host(area.settings(), area.start(), &area.window());
        // A checked, checkable full-screen command is registered before Created, so the part can
        // find it.
        auto *fullScreen = new QAction(&area.window());
        fullScreen->setObjectName(QStringLiteral("actView_FullScreen"));
        fullScreen->setCheckable(true);
        fullScreen->setChecked(true);
        host.commands().Register(fullScreen);
        OptionsPart part;
        part.Created(host.context());
        connect(&part, &OptionsPart::dialogShown, this,
                [](TFrmOptions *dialog) { QTimer::singleShot(0, dialog, [dialog] { dialog->Confirm(); }); });
        part.ShowOptions(QString());
        QVERIFY(!fullScreen->isChecked());
    }
};

// OptionsDialogTest has Q_OBJECT and is defined in this .cpp file, so its moc output is included
// at the end, after the class is complete.
ONDREL_TEST_MAIN(OptionsDialogTest)
#include "tst_options_dialog.moc"
