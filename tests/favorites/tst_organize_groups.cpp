// The Organize Groups dialog over a real groups folder: a group's pages listed (entries without
// an address left out), deleting, moving and updating pages, saving in the XML form, and the
// question when another group is chosen with changes pending (Cancel keeps the edits).

#include "favorites/GroupFile.h"
#include "favorites/OrganizeGroupsDialog.h"
#include "favorites/ShellTree.h"
#include "host/PageState.h"
#include "i18n/Messages.h"
#include "platform/RegistryHive.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace ondrel;

namespace {

QString page(const char *url, const char *title) {
    return QStringLiteral(
               "<urlItem><url URL=\"%1\" title=\"%2\"/><urlBack><url URL=\"%1back\" title=\"before\"/></urlBack></urlItem>")
        .arg(QLatin1String(url), QLatin1String(title));
}

QStringList rows(const QTreeWidget *list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0) + QLatin1Char('=') + list->topLevelItem(i)->text(1);
    return out;
}

// Reads the file back through GroupFile and gives each entry's current address, or "?" when its
// page state cannot be read. An entry stored without an address gives an empty string, which is
// the trailing "" in the cancelKeepsPendingEdits rows.
QStringList groupUrls(const QString &path) {
    QStringList out;
    for (const TRichURLList &item : GroupFile::readGroupFile(path)) {
        const auto state = ReadPageState(item.pageState);
        out << (state ? state->current.url : QStringLiteral("?"));
    }
    return out;
}

}  // namespace

// Every test builds its own dialog over the groups folder that init has just prepared.
class TestOrganizeGroups : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_groups;
    std::unique_ptr<RegistryHive> m_hive;

private Q_SLOTS:
    // Qt Test calls init before each test function. The static counter gives each test a folder of
    // its own (Groups1, Groups2, …) under one temporary directory, so a save in one test, such as
    // Old rewritten in the XML form, never reaches the next.
    void init() {
        static int round = 0;
        m_groups = m_dir.filePath(QStringLiteral("Groups%1").arg(++round));
        QDir().mkpath(m_groups);
        m_hive = std::make_unique<RegistryHive>(QString());
        // Work holds three pages and a fourth entry without an address. The dialog lists only the
        // three pages, while the file still has four entries until it is saved from the dialog.
        QVERIFY(GroupFile::writeGroupFile(m_groups + QStringLiteral("/Work.KRGrp"),
                                          page("http://a/", "A") + page("http://b/", "B") + page("http://c/", "C") +
                                              QStringLiteral("<urlItem><url title=\"no address\"/></urlItem>")));
        QFile plain(m_groups + QStringLiteral("/Old.KRGrp"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("[Group]\r\nFirst=*http://first/\r\nSecond=http://second/\r\n");
    }

    // A language file's "FrmOrganizeGroups" section reaches the dialog: its caption, buttons,
    // check box and columns; OK and Cancel come from the message texts.
    void theLanguageFileTranslatesTheDialog() {
        const QString path = m_dir.filePath(QStringLiteral("deutsch.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file names only the caption, btnDelete, the check box and the two columns. btnUp is
        // not in it, and the English-text check below depends on that.
        file.write(
            "[Consts]\nCKR_BtnCancel=Abbrechen\n[FrmOrganizeGroups]\nFrmOrganizeGroups=Gruppen verwalten\n"
            "btnDelete=&L\xc3\xb6schen\nchkStartUpGroup=Beim &Start\nlblTitle=Titel\nURLColumn=Adresse\n");
        file.close();
        MessageTable messages;
        InstallMessageTable(&messages);
        // The guard uninstalls the table whenever the function returns, including an early return
        // from a failed check, so later tests do not run with these texts installed.
        const auto uninstall = qScopeGuard([] { InstallMessageTable(nullptr); });
        // The language file's path is the last argument; the other tests construct the dialog
        // without it.
        TFrmOrganizeGroups dialog(m_groups, m_hive.get(), false, nullptr, path);
        QCOMPARE(dialog.objectName(), QStringLiteral("FrmOrganizeGroups"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Gruppen verwalten"));
        QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("btnDelete"))->text(), QStringLiteral("&Löschen"));
        QCOMPARE(dialog.findChild<QCheckBox *>(QStringLiteral("chkStartUpGroup"))->text(), QStringLiteral("Beim &Start"));
        QCOMPARE(dialog.List()->headerItem()->text(0), QStringLiteral("Titel"));
        QCOMPARE(dialog.List()->headerItem()->text(1), QStringLiteral("Adresse"));
        QStringList buttons;
        for (const QPushButton *button : dialog.findChildren<QPushButton *>()) buttons << button->text();
        // On failure this prints every button text, which shows what the message table actually
        // supplied.
        QVERIFY2(buttons.contains(QStringLiteral("Abbrechen")), qPrintable(buttons.join(u',')));
        // Names the file leaves out keep their English texts; the columns are as wide as specified.
        QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("btnUp"))->text(), QStringLiteral("Move &Up"));
        QCOMPARE(dialog.List()->columnWidth(0), 120);
        QCOMPARE(dialog.List()->columnWidth(1), 235);
    }

    void listsEditsAndSaves() {
        TFrmOrganizeGroups dialog(m_groups, m_hive.get(), false);
        const QString work = m_groups + QStringLiteral("/Work.KRGrp");
        // Choosing the group in the tree is what fills the list; ShownGroup then names that file.
        dialog.Tree()->setCurrentItem(dialog.Tree()->FindItem(work));
        QCOMPARE(dialog.ShownGroup(), work);
        QCOMPARE(rows(dialog.List()), QStringList({"A=http://a/", "B=http://b/", "C=http://c/"}));
        dialog.List()->setCurrentItem(dialog.List()->topLevelItem(0));
        dialog.MoveSelected(1);   // B A C
        // The selection is now at row 1, and a step of -5 stops at row 0, so B A C is left as it
        // was.
        dialog.MoveSelected(-5);  // not beyond the ends
        QCOMPARE(rows(dialog.List()), QStringList({"B=http://b/", "A=http://a/", "C=http://c/"}));
        dialog.List()->setCurrentItem(dialog.List()->topLevelItem(2));
        dialog.UpdateSelected(QStringLiteral("See"), QStringLiteral("http://see/"));
        dialog.List()->setCurrentItem(dialog.List()->topLevelItem(0));
        // This deletes B, and the selection moves to A, the row that took its place.
        dialog.DeleteSelected();
        QCOMPARE(dialog.List()->currentItem()->text(0), QStringLiteral("A"));
        QVERIFY(dialog.Changed());
        QVERIFY(dialog.SaveGroup());
        // Only the listed rows are written, so saving also drops the entry that had no address,
        // leaving two entries.
        QCOMPARE(groupUrls(work), QStringList({"http://a/", "http://see/"}));
        // The updated page keeps its history.
        const auto updated = ReadPageState(GroupFile::readGroupFile(work).at(1).pageState);
        QCOMPARE(updated->current.title, QStringLiteral("See"));
        // The back entry made by page() is still there, so an update replaces only the title and
        // the address.
        QCOMPARE(updated->back.value(0).url, QStringLiteral("http://c/back"));
    }

    void theStartUpGroupIsTickedWhereItIsShown() {
        TFrmOrganizeGroups dialog(m_groups, m_hive.get(), false);
        const QString work = m_groups + QStringLiteral("/Work.KRGrp"), old = m_groups + QStringLiteral("/Old.KRGrp");
        auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("chkStartUpGroup"));
        QVERIFY(box);
        // The box stays disabled until a group is shown, because it refers to the shown group.
        QVERIFY(!box->isEnabled());  // no group shown
        dialog.SetStartUpGroup(work);
        dialog.LoadGroup(work);
        QVERIFY(box->isEnabled() && box->isChecked());
        dialog.LoadGroup(old);
        QVERIFY(!box->isChecked());
        QSignalSpy changed(&dialog, &TFrmOrganizeGroups::startUpGroupChanged);
        // Ticking the box emits the shown group's path and makes it the start-up group, so Work is
        // no longer ticked when it is shown.
        box->click();
        QCOMPARE(changed.takeFirst().first().toString(), old);
        QCOMPARE(dialog.StartUpGroup(), old);
        dialog.LoadGroup(work);
        QVERIFY(!box->isChecked());
        dialog.LoadGroup(old);
        // Unticking the group that is the start-up group emits an empty path.
        box->click();  // unticked: no group at start
        QCOMPARE(changed.takeFirst().first().toString(), QString());
        QCOMPARE(dialog.StartUpGroup(), QString());
    }

    void aPlainGroupIsSavedInTheXmlForm() {
        TFrmOrganizeGroups dialog(m_groups, m_hive.get(), false);
        const QString old = m_groups + QStringLiteral("/Old.KRGrp");
        dialog.LoadGroup(old);
        QCOMPARE(rows(dialog.List()), QStringList({"First=http://first/", "Second=http://second/"}));
        QVERIFY(dialog.SaveGroup());
        QVERIFY(!GroupFile::isPlainGroupFile(old));
        QCOMPARE(groupUrls(old), QStringList({"http://first/", "http://second/"}));
    }

    void cancelKeepsPendingEdits_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("workAfter");
        // Cancel and No leave Work's file as it was, with four entries including the empty
        // address. Yes saves the deletion of A and so also drops the addressless entry.
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << QStringList({"http://a/", "http://b/", "http://c/", ""});
        QTest::newRow("yes") << int(QMessageBox::Yes) << QStringList({"http://b/", "http://c/"});
        QTest::newRow("no") << int(QMessageBox::No) << QStringList({"http://a/", "http://b/", "http://c/", ""});
    }

    void cancelKeepsPendingEdits() {
        QFETCH(int, answer);
        QFETCH(QStringList, workAfter);
        TFrmOrganizeGroups dialog(m_groups, m_hive.get(), false);
        int asked = 0;
        // The lambda replaces the question box, so no modal dialog blocks the test; it counts how
        // often it is called.
        dialog.setSaveQuestion([&] {
            ++asked;
            return QMessageBox::StandardButton(answer);
        });
        const QString work = m_groups + QStringLiteral("/Work.KRGrp");
        QTreeWidgetItem *workItem = dialog.Tree()->FindItem(work);
        dialog.Tree()->setCurrentItem(workItem);
        dialog.List()->setCurrentItem(dialog.List()->topLevelItem(0));
        dialog.DeleteSelected();
        // Choosing another group while the deletion is pending asks exactly once.
        dialog.Tree()->setCurrentItem(dialog.Tree()->FindItem(m_groups + QStringLiteral("/Old.KRGrp")));
        QCOMPARE(asked, 1);
        QCOMPARE(groupUrls(work), workAfter);
        if (answer == QMessageBox::Cancel) {
            // Cancel puts the tree selection back on Work and keeps the unsaved list without A.
            QCOMPARE(dialog.Tree()->currentItem(), workItem);
            QCOMPARE(rows(dialog.List()), QStringList({"B=http://b/", "C=http://c/"}));
            QVERIFY(dialog.Changed());
        } else {
            // After Yes or No the other group is shown and no change is pending.
            QCOMPARE(dialog.ShownGroup(), m_groups + QStringLiteral("/Old.KRGrp"));
            QVERIFY(!dialog.Changed());
        }
    }

    void aClickShowsAGroupAndADoubleClickOpensIt() {
        TFrmOrganizeGroups dialog(m_groups, m_hive.get(), false);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy open(&dialog, &TFrmOrganizeGroups::openGroupRequested);
        const QString work = m_groups + QStringLiteral("/Work.KRGrp");
        QTreeWidgetItem *item = dialog.Tree()->FindItem(work);
        // The click point is the centre of the item's rectangle, in the viewport coordinates that
        // the mouse events use.
        const QPoint at = dialog.Tree()->visualItemRect(item).center();
        QTest::mouseClick(dialog.Tree()->viewport(), Qt::LeftButton, {}, at);
        // Two separate single clicks only show the group; neither of them opens it.
        QTest::mouseClick(dialog.Tree()->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(dialog.ShownGroup(), work);
        QCOMPARE(open.count(), 0);
        // Only a double click emits openGroupRequested, once, carrying the group's path.
        QTest::mouseDClick(dialog.Tree()->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(open.count(), 1);
        QCOMPARE(open.first().first().toString(), work);
    }

    void lookOfTheDialog() {
        TFrmOrganizeGroups dialog(m_groups, m_hive.get(), false);
        dialog.Tree()->setCurrentItem(dialog.Tree()->FindItem(m_groups + QStringLiteral("/Work.KRGrp")));
        dialog.List()->setCurrentItem(dialog.List()->topLevelItem(1));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The dialog is expected to open at no less than 640 by 346.
        QVERIFY(dialog.width() >= 640 && dialog.height() >= 346);
        const QString folder = qEnvironmentVariable("ONDREL_SHOTS");
        // A screenshot is saved only when ONDREL_SHOTS names a folder.
        if (!folder.isEmpty()) dialog.grab().save(folder + QStringLiteral("/organize-groups.png"));
    }
};

ONDREL_TEST_MAIN(TestOrganizeGroups)
#include "tst_organize_groups.moc"
