// Translating windows: the component walk by names (kinds, hints, exact names), the window's
// extras, switching languages back and forth, the languages menu, and the first-run chooser.

#include "i18n/LanguageChooser.h"
#include "i18n/LanguageMenu.h"
#include "i18n/Languages.h"
#include "i18n/Messages.h"
#include "i18n/TkrTrans.h"
#include "settings/TkrSettings.h"
#include "support/TempHive.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <optional>

using namespace ondrel;

namespace {

// A failing QVERIFY or QCOMPARE here returns only from this helper, not from the calling test, but
// the failure is still recorded. Truncate makes a rewritten file replace the old contents.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A window with one component of each kind the walk knows, and an extra text of its own.
class FixtureWindow : public QWidget, public TranslationExtras {
public:
    // The object names are the keys looked up in the [FrmFixture] section: the window's own name
    // gives its title, and each component's name gives that component's text. The action and the
    // menu get the window as parent so they belong to its object tree. The other widgets are
    // reparented when added to the layout.
    FixtureWindow() {
        setObjectName(QStringLiteral("FrmFixture"));
        setWindowTitle(QStringLiteral("Fixture"));
        auto *layout = new QVBoxLayout(this);
        action = new QAction(QStringLiteral("&Action"), this);
        action->setObjectName(QStringLiteral("actThing"));
        menu = new QMenu(QStringLiteral("&Menu"), this);
        menu->setObjectName(QStringLiteral("pmiThing"));
        check = new QCheckBox(QStringLiteral("Check"));
        check->setObjectName(QStringLiteral("cbThing"));
        label = new QLabel(QStringLiteral("Label"));
        label->setObjectName(QStringLiteral("lblThing"));
        upper = new QLabel(QStringLiteral("Upper"));
        upper->setObjectName(QStringLiteral("lblUpper"));
        button = new QPushButton(QStringLiteral("Button"));
        button->setObjectName(QStringLiteral("btnThing"));
        group = new QGroupBox(QStringLiteral("Group"));
        group->setObjectName(QStringLiteral("gbThing"));
        tabs = new QTabWidget;
        // The tab's page carries the name, and tbsThing in a language file sets the tab's text
        // (row 0), not anything on the page itself.
        auto *sheet = new QWidget;
        sheet->setObjectName(QStringLiteral("tbsThing"));
        tabs->addTab(sheet, QStringLiteral("Sheet"));
        for (QWidget *widget : std::initializer_list<QWidget *>{check, label, upper, button, group, tabs})
            layout->addWidget(widget);
    }
    // The translation runs this after the component walk. ExtraText is read from the window's own
    // section and the current text is passed along with the key. okText reads Msg at call time, so
    // it records whether the message texts were already loaded when the extras ran.
    void ApplyTranslationExtras(const TkrTrans &trans) override {
        extra = trans.text(*this, QStringLiteral("ExtraText"), extra);
        okText = Msg("CKR_BtnOk");
    }

    QAction *action;
    QMenu *menu;
    QCheckBox *check;
    QLabel *label;
    QLabel *upper;
    QPushButton *button;
    QGroupBox *group;
    QTabWidget *tabs;
    QString extra = QStringLiteral("Extra");
    QString okText;
};

// [Info] gives the caption and the ids the chooser compares with the locale, and [Consts] fills
// the message table. LBLUPPER differs from lblUpper only in case. unknownComponent names no
// component, so it must be skipped without error. [FrmLanguages] is read by the chooser's preview.
const QByteArray kFrench =
    "[Info]\nLanguage=Français\nPrimaryLanguageID=12\nSublanguageID=1\n"
    "[Consts]\nCKR_BtnOk=D'accord\nCKR_BtnCancel=Annuler\n"
    "[FrmFixture]\nFrmFixture=Montage\nactThing=&Action FR\nactThing.Hint=Indice\npmiThing=&Menu FR\npmiThing.Hint=Menu indice\n"
    "cbThing=Case\nlblThing=Étiquette\nLBLUPPER=Majuscules\nbtnThing=Bouton\ngbThing=Groupe\ntbsThing=Feuille\n"
    "ExtraText=Extra FR\nunknownComponent=ignored\n"
    "[FrmLanguages]\nlblSelectLanguage=Veuillez choisir la langue.\n";
// Unlike the French file, this one has no pmiThing.Hint, no LBLUPPER and no [FrmLanguages]
// section.
const QByteArray kEnglish =
    "[Info]\nLanguage=English\nPrimaryLanguageID=9\nSublanguageID=1\n"
    "[Consts]\nCKR_BtnOk=Ok\nCKR_BtnCancel=Cancel\n"
    "[FrmFixture]\nFrmFixture=Fixture\nactThing=&Action\nactThing.Hint=Hint\npmiThing=&Menu\ncbThing=Check\nlblThing=Label\n"
    "btnThing=Button\ngbThing=Group\ntbsThing=Sheet\nExtraText=Extra\n";
// This file has no [FrmFixture] section, so it only serves the chooser and the message table.
const QByteArray kGerman =
    "[Info]\nLanguage=Deutsch\nPrimaryLanguageID=7\nSublanguageID=1\n"
    "[Consts]\nCKR_BtnOk=OK\nCKR_BtnCancel=Abbrechen\n"
    "[FrmLanguages]\nlblSelectLanguage=Bitte wählen Sie die Sprache.\n";

}  // namespace

// Each test gets a new TempHive, which supplies the settings and the folder the language files are
// written to, plus a new installed message table. cleanup drops both.
class TranslationTest : public QObject {
    Q_OBJECT

    std::optional<test::TempHive> m_hive;
    TkrSettings *m_settings = nullptr;
    std::unique_ptr<MessageTable> m_messages;

    // The files written under these names are the ones the menu and the chooser scan in
    // m_hive->path().
    QString path(const char *name) const { return m_hive->filePath(QLatin1String(name)); }

private slots:
    void init() {
        // A new hive gives each test fresh settings, so FirstRun starts true and CurrentLanguage
        // starts empty, as the chooser tests expect.
        m_hive.emplace();
        m_settings = &m_hive->settings();
        m_messages = std::make_unique<MessageTable>();
        // Translations write their [Consts] texts into whatever table is installed, so this table
        // is the one the tests read through Msg and spy on.
        InstallMessageTable(m_messages.get());
    }
    void cleanup() {
        // The table is destroyed first, which also uninstalls it, so no later code can reach a
        // destroyed table through Msg.
        m_messages.reset();
        m_hive.reset();
    }

    void walkTranslatesEachKindByItsName() {
        FixtureWindow window;
        // The language is parsed from bytes, so no file is needed. TranslateWindow loads the
        // messages, walks the components, and then calls the extras.
        TkrTrans(LanguageFile::parse(kFrench)).TranslateWindow(window);
        QCOMPARE(window.windowTitle(), QStringLiteral("Montage"));
        QCOMPARE(window.action->text(), QStringLiteral("&Action FR"));
        // A single .Hint value sets both the status tip and the tool tip of an action.
        QCOMPARE(window.action->statusTip(), QStringLiteral("Indice"));
        QCOMPARE(window.action->toolTip(), QStringLiteral("Indice"));
        QCOMPARE(window.menu->title(), QStringLiteral("&Menu FR"));
        // A menu has no tip of its own; its hint goes to the status tip of its menuAction.
        QCOMPARE(window.menu->menuAction()->statusTip(), QStringLiteral("Menu indice"));
        QCOMPARE(window.check->text(), QStringLiteral("Case"));
        QCOMPARE(window.label->text(), QStringLiteral("Étiquette"));
        QCOMPARE(window.button->text(), QStringLiteral("Bouton"));
        QCOMPARE(window.group->title(), QStringLiteral("Groupe"));
        QCOMPARE(window.tabs->tabText(0), QStringLiteral("Feuille"));
        QCOMPARE(window.upper->text(), QStringLiteral("Upper"));  // component names are exact
        QCOMPARE(window.extra, QStringLiteral("Extra FR"));
        QCOMPARE(window.okText, QStringLiteral("D'accord"));  // messages first, then the extras
        QCOMPARE(Msg("CKR_BtnOk"), QStringLiteral("D'accord"));
    }

    void aSectionOfAnotherWindowChangesNothing() {
        FixtureWindow window;
        // The section name must equal the window's object name. FrmOther's keys match a component
        // and a title, yet TranslateComponents changes neither.
        TkrTrans(LanguageFile::parse("[FrmOther]\nactThing=x\nFrmOther=y\n")).TranslateComponents(window);
        QCOMPARE(window.action->text(), QStringLiteral("&Action"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Fixture"));
    }

    // French, then english.ini, brings English back; French, then a file lacking names, keeps French.
    void switchingBackAndForth() {
        writeFile(path("french.ini"), kFrench);
        writeFile(path("english.ini"), kEnglish);
        // This file has no [Info] section and names only one component and one message.
        writeFile(path("partial.ini"), "[Consts]\nCKR_BtnCancel=Abbrechen\n[FrmFixture]\ncbThing=Kästchen\n");
        FixtureWindow window;
        TkrTrans(path("french.ini")).TranslateWindow(window);
        // The English file names every text the French one changed, so each is overwritten again.
        // Nothing is reset between the two loads.
        TkrTrans(path("english.ini")).TranslateWindow(window);
        QCOMPARE(window.action->text(), QStringLiteral("&Action"));
        QCOMPARE(window.tabs->tabText(0), QStringLiteral("Sheet"));
        QCOMPARE(window.extra, QStringLiteral("Extra"));
        QCOMPARE(Msg("CKR_BtnOk"), QStringLiteral("Ok"));
        TkrTrans(path("french.ini")).TranslateWindow(window);
        // Loading a file only overwrites the names it contains. Here that is cbThing and
        // CKR_BtnCancel; every other component and the message CKR_BtnOk keep their French texts.
        TkrTrans(path("partial.ini")).TranslateWindow(window);
        QCOMPARE(window.check->text(), QStringLiteral("Kästchen"));
        QCOMPARE(window.action->text(), QStringLiteral("&Action FR"));
        QCOMPARE(window.label->text(), QStringLiteral("Étiquette"));
        QCOMPARE(Msg("CKR_BtnOk"), QStringLiteral("D'accord"));
        QCOMPARE(Msg("CKR_BtnCancel"), QStringLiteral("Abbrechen"));
        // Translating again with the same file changes nothing.
        const QSignalSpy changed(m_messages.get(), &MessageTable::changed);
        TkrTrans(path("partial.ini")).TranslateWindow(window);
        QCOMPARE(changed.count(), 0);
    }

    void aNewWindowTakesTheLanguageInEffect() {
        writeFile(path("french.ini"), kFrench);
        FixtureWindow french;
        // TranslateNewWindow takes a file path. With a path that does not exist (absent.ini), the
        // design texts stay.
        TranslateNewWindow(french, path("french.ini"));
        QCOMPARE(french.label->text(), QStringLiteral("Étiquette"));
        FixtureWindow gone;
        TranslateNewWindow(gone, path("absent.ini"));
        QCOMPARE(gone.label->text(), QStringLiteral("Label"));
        QCOMPARE(gone.okText, Msg("CKR_BtnOk"));  // the extras run without a language too
    }

    void languageMenuOfAFolder() {
        writeFile(path("french.ini"), kFrench);
        writeFile(path("English.ini"), kEnglish);
        writeFile(path("nameless.ini"), "[Consts]\n");
        QMenu menu;
        QStringList clicked;
        // Captions come from Language= in [Info]; a file without one is shown by its base name
        // ("nameless"). Every item is checkable.
        QVERIFY(BuildLanguageMenu(m_hive->path(), menu, [&](const QString &p) { clicked << p; }));
        QStringList captions;
        for (QAction *item : menu.actions()) {
            QVERIFY(item->isCheckable());
            captions << item->text();
        }
        QCOMPARE(captions, (QStringList{"English", "Français", "nameless"}));
        // Each item's status tip holds the full path of its file, and triggering the item passes
        // that path to the callback.
        QCOMPARE(menu.actions().at(1)->statusTip(), path("french.ini"));
        menu.actions().at(1)->trigger();
        QCOMPARE(clicked, QStringList{path("french.ini")});
        // The menu's height is limited rather than left at Qt's default maximum.
        QVERIFY(menu.maximumHeight() < 100000);
    }

    void anEmptyFolderGivesTheEmptyItem() {
        QTemporaryDir empty;
        QMenu menu;
        QAction customize(QStringLiteral("&Customize..."));
        // The menu is filled when aboutToShow is emitted. An empty folder gives three items: a
        // disabled placeholder, a separator, and the customize action that was passed in.
        LanguagesMenu languages(menu, *m_settings, empty.path(), customize, [](const QString &) {});
        Q_EMIT menu.aboutToShow();
        const QList<QAction *> items = menu.actions();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0)->text(), QStringLiteral("( Empty )"));
        QVERIFY(!items.at(0)->isEnabled());
        QVERIFY(items.at(1)->isSeparator());
        QCOMPARE(items.at(2), &customize);
        // A message text that changes between two showings must reach the placeholder. The size
        // staying at 3 also shows that the items are not added a second time.
        m_messages->setText("CKR_EmptyMenuCaption", QStringLiteral("( Leer )"));
        Q_EMIT menu.aboutToShow();  // built once, the empty item in the language in effect
        QCOMPARE(menu.actions().size(), 3);
        QCOMPARE(menu.actions().at(0)->text(), QStringLiteral("( Leer )"));
    }

    void theLanguageInEffectIsTicked() {
        writeFile(path("english.ini"), kEnglish);
        writeFile(path("french.ini"), kFrench);
        QMenu menu;
        QAction customize;
        QStringList switched;
        // The menu reads CurrentLanguage from the settings at each showing to decide which item is
        // ticked.
        LanguagesMenu languages(menu, *m_settings, m_hive->path(), customize, [&](const QString &p) { switched << p; });
        const auto ticked = [&] {
            QStringList names;
            for (QAction *item : menu.actions())
                if (item->isChecked()) names << item->text();
            return names;
        };
        Q_EMIT menu.aboutToShow();
        QCOMPARE(ticked(), QStringList{"English"});  // nothing chosen: the built-in English
        m_settings->SetCurrentLanguage(path("french.ini"));
        Q_EMIT menu.aboutToShow();
        QCOMPARE(ticked(), QStringList{"Français"});
        // A path that matches no file in the folder ticks nothing.
        m_settings->SetCurrentLanguage(path("gone.ini"));
        Q_EMIT menu.aboutToShow();
        QVERIFY(ticked().isEmpty());
        // Item 0 is the English file, so triggering it passes english.ini's path to the callback.
        menu.actions().at(0)->trigger();
        QCOMPARE(switched, QStringList{path("english.ini")});
    }

    void chooserWithoutFilesOffersEnglish() {
        QTemporaryDir empty;
        // With no files, the chooser offers a single English entry even for a German locale, and
        // OK starts out enabled.
        TFrmLanguages chooser(*m_settings, empty.path(), LocaleIdFor(QStringLiteral("de_AT")));
        QCOMPARE(chooser.list()->count(), 1);
        QCOMPARE(chooser.list()->item(0)->text(), QStringLiteral("English"));
        QVERIFY(chooser.okButton()->isEnabled());
        // A leftover path is set first, to show that accepting English clears CurrentLanguage to
        // empty as well as ending the first run.
        m_settings->SetCurrentLanguage(QStringLiteral("/left/over.ini"));
        QTest::mouseClick(chooser.okButton(), Qt::LeftButton);
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        QCOMPARE(m_settings->CurrentLanguage(), QString());
        QCOMPARE(m_settings->FirstRun(), false);
    }

    // German (Austria) matches German by its primary language; the chooser shows German at once.
    void chooserPreselectsByLocaleAndPreviews() {
        writeFile(path("english.ini"), kEnglish);
        writeFile(path("french.ini"), kFrench);
        writeFile(path("german.ini"), kGerman);
        // The locale name with an encoding suffix still maps to an id that finds German.
        // Constructing the chooser already applies the preselected file, so its label and OK
        // button read in German.
        TFrmLanguages chooser(*m_settings, m_hive->path(), LocaleIdFor(QStringLiteral("de_AT.UTF-8")));
        QCOMPARE(chooser.list()->count(), 3);
        QCOMPARE(chooser.list()->currentItem()->text(), QStringLiteral("Deutsch"));
        QCOMPARE(chooser.findChild<QLabel *>(QStringLiteral("lblSelectLanguage"))->text(),
                 QStringLiteral("Bitte wählen Sie die Sprache."));
        QCOMPARE(chooser.okButton()->text(), QStringLiteral("OK"));
        // The app title is not translated, and the Cancel button is hidden.
        QCOMPARE(chooser.findChild<QLabel *>(QStringLiteral("lblApp"))->text(), QStringLiteral("Ondrel"));
        QVERIFY(!chooser.findChild<QPushButton *>(QStringLiteral("btnCancel"))->isVisibleTo(&chooser));
        chooser.list()->setCurrentRow(1);  // the selection moves: French at once
        QCOMPARE(chooser.findChild<QLabel *>(QStringLiteral("lblSelectLanguage"))->text(),
                 QStringLiteral("Veuillez choisir la langue."));
        QCOMPARE(chooser.okButton()->text(), QStringLiteral("D'accord"));
        // Accepting stores the path of the selected file and ends the first run.
        chooser.accept();
        QCOMPARE(m_settings->CurrentLanguage(), path("french.ini"));
        QCOMPARE(m_settings->FirstRun(), false);
    }

    // The a_, b_ and c_ prefixes fix the files' order. For de_AT, Deutschland is chosen although
    // Schweiz, with the same PrimaryLanguageID, comes earlier. de_CH picks Schweiz. ja_JP matches
    // no file, so row 0 is selected.
    void chooserExactAndLaterMatches() {
        writeFile(path("a_swiss.ini"), "[Info]\nLanguage=Schweiz\nPrimaryLanguageID=7\nSublanguageID=2\n");
        writeFile(path("b_german.ini"), "[Info]\nLanguage=Deutschland\nPrimaryLanguageID=7\nSublanguageID=1\n");
        writeFile(path("c_french.ini"), "[Info]\nLanguage=Français\nPrimaryLanguageID=12\nSublanguageID=1\n");
        TFrmLanguages austrian(*m_settings, m_hive->path(), LocaleIdFor(QStringLiteral("de_AT")));
        QCOMPARE(austrian.list()->currentItem()->text(), QStringLiteral("Deutschland"));
        TFrmLanguages swiss(*m_settings, m_hive->path(), LocaleIdFor(QStringLiteral("de_CH")));
        QCOMPARE(swiss.list()->currentItem()->text(), QStringLiteral("Schweiz"));
        TFrmLanguages japanese(*m_settings, m_hive->path(), LocaleIdFor(QStringLiteral("ja_JP")));
        QCOMPARE(japanese.list()->currentRow(), 0);
    }

    void clickingEmptySpaceDeselectsAndDoubleClickChooses() {
        writeFile(path("german.ini"), kGerman);
        TFrmLanguages chooser(*m_settings, m_hive->path(), 0);
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        QListWidget *list = chooser.list();
        QVERIFY(chooser.okButton()->isEnabled());
        // Clicking in the empty space below the rows clears the selection, which disables OK.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, list->viewport()->height() - 5));
        QVERIFY(list->selectedItems().isEmpty());
        QVERIFY(!chooser.okButton()->isEnabled());
        chooser.accept();  // OK without a row keeps the language and still ends the first run
        QCOMPARE(m_settings->CurrentLanguage(), QString());
        QCOMPARE(m_settings->FirstRun(), false);

        // FirstRun is set back to true so the second chooser starts just as the first one did.
        m_settings->SetFirstRun(true);
        TFrmLanguages second(*m_settings, m_hive->path(), 0);
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        const QRect row = second.list()->visualItemRect(second.list()->item(0));
        QTest::mouseClick(second.list()->viewport(), Qt::LeftButton, {}, row.center());
        // The double-click accepts the dialog with the clicked row. The stored path shows that row
        // 0 is the german.ini entry.
        QTest::mouseDClick(second.list()->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(second.result(), int(QDialog::Accepted));
        QCOMPARE(m_settings->CurrentLanguage(), path("german.ini"));
    }

    void chooserClosedOtherwiseKeepsTheFirstRun() {
        writeFile(path("german.ini"), kGerman);
        TFrmLanguages chooser(*m_settings, m_hive->path(), LocaleIdFor(QStringLiteral("de_DE")));
        // The German preview is written into the installed table by the constructor alone.
        QCOMPARE(Msg("CKR_BtnOk"), QStringLiteral("OK"));  // previewed
        // Rejecting keeps FirstRun true and does not store a language.
        chooser.reject();
        QCOMPARE(m_settings->FirstRun(), true);
        QCOMPARE(m_settings->CurrentLanguage(), QString());
    }

    // The chooser's look: borderless, the blue background framed by a black line, the white title.
    // With ONDREL_PICTURES set to a folder, the picture is saved there to be looked at.
    void chooserLooksAsDesigned() {
        // ONDREL_LANGUAGES_DIR is the folder of language files built into the test. The checks
        // below expect eight entries there, with English first.
        const QString shipped = QStringLiteral(ONDREL_LANGUAGES_DIR);
        TFrmLanguages chooser(*m_settings, shipped, LocaleIdFor(QStringLiteral("ja_JP.UTF-8")));
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        QVERIFY(chooser.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(chooser.list()->count(), 8);
        QCOMPARE(chooser.list()->item(0)->text(), QStringLiteral("English"));
        QCOMPARE(chooser.list()->currentItem()->text(), QStringLiteral("日本語"));
        QCOMPARE(chooser.okButton()->text(), QStringLiteral("OK"));
        const QImage picture = chooser.grab().toImage();
        // The corners and edges are the black frame line. Just inside the bottom-left corner is
        // the blue background, RGB 99, 138, 181.
        QCOMPARE(picture.pixelColor(0, 0), QColor(Qt::black));
        QCOMPARE(picture.pixelColor(picture.width() - 1, picture.height() / 2), QColor(Qt::black));
        QCOMPARE(picture.pixelColor(4, picture.height() - 4), QColor(99, 138, 181));
        auto *title = chooser.findChild<QLabel *>(QStringLiteral("lblApp"));
        QCOMPARE(title->font().pixelSize(), 27);
        QVERIFY(title->font().bold());
        // The title label is 10 pixels wider than its size hint.
        QCOMPARE(title->width(), title->sizeHint().width() + 10);
        // The picture is saved only when ONDREL_PICTURES names a folder; otherwise the test just
        // checks the pixels.
        if (const QString folder = qEnvironmentVariable("ONDREL_PICTURES"); !folder.isEmpty())
            picture.save(folder + QStringLiteral("/language-chooser.png"));
    }

    void chooserRunsOnlyOnTheFirstRun() {
        writeFile(path("german.ini"), kGerman);
        // With FirstRun false, Run returns at once without showing a dialog.
        m_settings->SetFirstRun(false);
        TFrmLanguages::Run(*m_settings, m_hive->path(), 0);  // would wait for a person otherwise
        QCOMPARE(m_settings->FirstRun(), false);
        // A chooser that ends without a choice leaves the built-in texts, not the last preview.
        m_settings->SetFirstRun(true);
        // The zero-delay timer fires only once Run's dialog has started its event loop. It then
        // rejects every chooser that is a top-level window.
        QTimer::singleShot(0, [] {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (auto *chooser = qobject_cast<TFrmLanguages *>(window)) chooser->reject();
        });
        TFrmLanguages::Run(*m_settings, m_hive->path(), LocaleIdFor(QStringLiteral("de_DE")));
        QCOMPARE(m_settings->FirstRun(), true);
        // After the reject, the German text previewed during Run is gone and the built-in "Ok" is
        // read again.
        QCOMPARE(Msg("CKR_BtnOk"), QStringLiteral("Ok"));
    }
};

ONDREL_TEST_MAIN(TranslationTest)
#include "tst_translation.moc"
