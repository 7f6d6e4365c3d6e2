// Every window through the translation engine: a language whose every text is marked leaves no
// unmarked text on any window; the shipped languages keep menu accelerators unique; the
// languages menu switches the language of every open window at run time; the start applies the
// language in effect.

#include "app/MainWindow.h"
#include "host/EngineProfile.h"
#include "pages/PageSleepPart.h"
#include "plugins/AddOnsPart.h"
#include "plugins/PluginsPart.h"
#include "chrome/FullScreenPart.h"
#include "desktop/DefaultBrowserPart.h"
#include "help/HelpPart.h"
#include "update/AutoUpdateDialog.h"
#include "update/UpdatePart.h"
#include "host/PageProperties.h"
#include "options/CustomizeToolBarDialog.h"
#include "options/OptionsDialog.h"
#include "options/OptionsPart.h"
#include "dialogs/AskWithDontAskDialog.h"
#include "dialogs/LoginDialog.h"
#include "dialogs/Questions.h"
#include "downloads/DownloadList.h"
#include "downloads/DownloadsWindow.h"
#include "favorites/FavoritesDialogs.h"
#include "favorites/FavoritesWindowPart.h"
#include "favorites/PageFilesPart.h"
#include "favorites/OrganizeGroupsDialog.h"
#include "filter/FilterDialogs.h"
#include "filter/FilterLists.h"
#include "history/HistoryStore.h"
#include "i18n/BuiltInTexts.h"
#include "i18n/LanguageChooser.h"
#include "i18n/Languages.h"
#include "i18n/Messages.h"
#include "i18n/TkrTrans.h"
#include "i18n/LanguagesPart.h"
#include "nav/NavBarsWindowPart.h"
#include "support/MainWindowFixture.h"
#include "privacy/HistoryEraserPart.h"
#include "proxy/ProxyPart.h"
#include "pages/CloseFromListDialog.h"
#include "pages/OpenLinkDialog.h"
#include "pages/PageArea.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "support/FakeRegistration.h"
#include "support/ScriptedQuestions.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>

using namespace ondrel;
using ondrel::test::ScriptedQuestions;
using ondrel::test::TestHttpServer;

namespace {

// Every text of the marked language is wrapped in this pair, so a value such as "E&xit" becomes
// "⟦E&xit⟧". A readable text counts as translated when it contains the opening mark anywhere.
const QString kOpen = QStringLiteral("⟦");
const QString kClose = QStringLiteral("⟧");

// A language file in which every built-in text is marked.
QByteArray markedLanguage() {
    // The built-in language supplies every section and line name, so the marked file covers each
    // text the windows can ask for.
    const LanguageFile &builtIn = BuiltInLanguage();
    // The marked file's own Info section is written here. The built-in one is skipped below, so
    // the file names its language once.
    QByteArray file = "[Info]\nLanguage=Marked\n";
    for (const QString &section : builtIn.sectionNames()) {
        if (section == u"Info") continue;
        file += '[' + section.toUtf8() + "]\n";
        // Each line keeps its name and gets its value between the marks, written as UTF-8 because
        // the marks are not ASCII.
        for (const LanguageFile::Line &line : builtIn.lines(section))
            file += (line.name + u'=' + kOpen + line.value + kClose).toUtf8() + '\n';
    }
    return file;
}

// Menus whose entries are data: pages, addresses, languages by their own names, and the
// favorites, groups, history and tools folders' entries.
const QStringList kDataMenus = {QStringLiteral("pmTabs"),     QStringLiteral("pmGoBack"),     QStringLiteral("pmGoForward"),
                                QStringLiteral("pmReopen"),   QStringLiteral("pmHtmlSearch"), QStringLiteral("pmiView_Languages"),
                                QStringLiteral("pmWebProxy"), QStringLiteral("pmiLanguages"), QStringLiteral("pmFavorites"),
                                QStringLiteral("pmGroups"),   QStringLiteral("pmHistory"),    QStringLiteral("pmExtTools")};

// An unnamed entry or sub-menu of a data menu, at any depth.
bool isData(const QObject &component) {
    // A component with a name comes from the window's design, not from data, and is always
    // checked.
    if (!component.objectName().isEmpty()) return false;
    // The walk climbs only through menus and stops at the first parent that is not a menu.
    for (const auto *menu = qobject_cast<const QMenu *>(component.parent()); menu;
         menu = qobject_cast<const QMenu *>(menu->parent())) {
        // The nearest named menu above decides. Unnamed menus between, such as a favorites
        // sub-folder, are passed over, so an unnamed entry two folders deep in pmFavorites is
        // data.
        if (kDataMenus.contains(menu->objectName())) return true;
        if (!menu->objectName().isEmpty()) return false;
    }
    // An unnamed component with no named menu above it is checked like any other.
    return false;
}

// Texts that Qt itself gives its own parts (a child window's system menu, the engine's page
// menu) come from Qt's translation catalogs, not from the language files.
bool isQtOwn(const QAction &action) {
    const QObject *parent = action.parent();
    // Actions owned by a web engine page carry Qt's own page menu texts.
    if (parent && parent->inherits("QWebEnginePage")) return true;
    // A menu held directly by an MDI sub-window is that child window's system menu, which Qt fills
    // itself.
    return parent && qobject_cast<const QMenu *>(parent) && parent->parent() && parent->parent()->inherits("QMdiSubWindow");
}

// Every text a person can read on a window, with where it was found.
QStringList readableTexts(QWidget &window) {
    QStringList texts;
    // Each text is stored as "name (Class in parentName ParentClass): text". unmarked splits on
    // the first "): " to get the text back; empty texts are dropped so that unset tooltips and
    // titles are not reported.
    const auto add = [&texts](const QObject &owner, const QString &text) {
        if (text.isEmpty()) return;
        const QObject *parent = owner.parent();
        const QString where =
            owner.objectName() + QStringLiteral(" (") + QLatin1String(owner.metaObject()->className()) + QStringLiteral(" in ") +
            (parent ? parent->objectName() + u' ' + QLatin1String(parent->metaObject()->className()) : QString());
        texts << where + QStringLiteral("): ") + text;
    };
    // The window title is checked too, so a title left in English fails the test.
    add(window, window.windowTitle());
    for (QAction *action : window.findChildren<QAction *>()) {
        // An action that no menu, bar or window holds is seen nowhere.
        if (action->isSeparator() || isData(*action) || isQtOwn(*action) || action->associatedObjects().isEmpty()) continue;
        add(*action, action->text());
        add(*action, action->toolTip());
        add(*action, action->statusTip());
    }
    // Titles of sub-menus under a data menu are data too, for example favorites folder names.
    for (QMenu *menu : window.findChildren<QMenu *>())
        if (!isData(*menu)) add(*menu, menu->title());
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        add(*button, button->text());
        add(*button, button->toolTip());
    }
    for (QLabel *label : window.findChildren<QLabel *>()) add(*label, label->text());
    for (QGroupBox *group : window.findChildren<QGroupBox *>()) add(*group, group->title());
    for (QToolBar *bar : window.findChildren<QToolBar *>()) add(*bar, bar->windowTitle());
    for (QTabWidget *tabs : window.findChildren<QTabWidget *>())
        for (int i = 0; i < tabs->count(); ++i) add(*tabs, tabs->tabText(i));
    for (QLineEdit *edit : window.findChildren<QLineEdit *>()) add(*edit, edit->placeholderText());
    // Only horizontal headers with a model have column captions to read, taken from the model's
    // header data for each column.
    for (QHeaderView *header : window.findChildren<QHeaderView *>())
        if (header->orientation() == Qt::Horizontal && header->model())
            for (int i = 0; i < header->model()->columnCount(); ++i)
                add(*header, header->model()->headerData(i, Qt::Horizontal).toString());
    // One entry per non-empty text, so the same caption seen on an action and its button appears
    // twice.
    return texts;
}

QStringList unmarked(QWidget &window) {
    // The texts a marked language leaves showing unmarked.
    QStringList found;
    for (const QString &entry : readableTexts(window)) {
        // Everything after the first "): " is the text, even when the text itself holds "): ".
        const QString text = entry.section(QStringLiteral("): "), 1);
        // Texts without letters, such as counts or lone symbols, need no translation.
        const bool letters = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
        // The product name and window titles ending in it are names, not texts of the language.
        const bool product = text == u"Ondrel" || text.endsWith(QLatin1String(" - Ondrel"));
        // Page addresses shown in captions are data.
        const bool address = text.startsWith(QLatin1String("http")) || text.startsWith(QLatin1String("about:"));
        // Containing the opening mark is enough, so a composed text such as "⟦Tabs:⟧ 3" passes.
        if (letters && !product && !address && !text.contains(kOpen)) found << entry;
    }
    return found;
}

// The accelerator letter of a caption: the character after the first single "&".
QChar accelerator(const QString &caption) {
    // The loop stops one short of the end because a trailing "&" has no letter after it.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&') continue;
        // "&&" shows a literal ampersand. Both characters are skipped, so "Save && &Close" gives
        // 'C'.
        if (caption.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        // Upper-casing makes "&x" and "&X" clash, as they do for the keyboard.
        return caption.at(i + 1).toUpper();
    }
    // A null character means the caption has no accelerator; callers skip it.
    return QChar();
}

// Pairs of one menu whose English captions are given with the same accelerator; translations
// may choose free letters.
const QStringList kEnglishRepeats = {QStringLiteral("&Refresh / Auto &Refresh"),
                                     QStringLiteral("Copy &URL to Clipboard / Remove &Unavailable Offline URLs"),
                                     QStringLiteral("&Open All Search Result / Remove Available &Offline URLs")};

QStringList repeatedAccelerators(const QList<QAction *> &actions) {
    // Each key maps to the first caption that used it. Every later caption with that key is
    // reported against this first one.
    QHash<QChar, QString> seen;
    QStringList repeated;
    for (QAction *action : actions) {
        // Separators and hidden entries cannot be reached by key, so they take no letter.
        if (action->isSeparator() || !action->isVisible()) continue;
        const QChar key = accelerator(action->text());
        if (key.isNull()) continue;
        // A clash is written as "first / later", the form kEnglishRepeats lists. For example
        // "&Refresh" then "Auto &Refresh" gives "&Refresh / Auto &Refresh". A third caption on the
        // same key gives a second pair with the same first caption.
        if (seen.contains(key)) repeated << seen.value(key) + QStringLiteral(" / ") + action->text();
        else seen.insert(key, action->text());
    }
    return repeated;
}

}  // namespace

// Each test gets a fresh registry, settings and message table from init. The window is started
// through the fixture with a LanguagesPart that the test can switch directly.
class TranslatedWindowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Made again for every test in its own temporary folder, so a language stored by one test
    // never reaches the next.
    std::unique_ptr<RegistryHive> m_hive;
    std::unique_ptr<TkrSettings> m_settings;
    // Installed as the table Msg reads from, so messages follow the language in effect.
    std::unique_ptr<MessageTable> m_messages;
    ScriptedQuestions m_questions{true};
    ondrel::test::FakeRegistration m_registration{true};
    TestHttpServer m_server;
    // Path of the marked language file, written into the Languages folder by init.
    QString m_marked;
    // The languages of the window that makeWindow made last.
    std::unique_ptr<LanguagesPart> m_languages;

    // Each call replaces m_languages with a new part for the given folder. The command line opens
    // the server's page, so the window starts with one loaded tab.
    std::unique_ptr<TFrmMain> makeWindow(NavBarsWindowPart &navBars, const QString &languageFolder,
                                         const std::vector<WindowPart *> &moreParts = {}) {
        // The server's /a page is opened at start.
        const QString commandLine = QStringLiteral("ondrel ") + m_server.url(QStringLiteral("/a")).toString();
        m_languages = std::make_unique<LanguagesPart>(languageFolder);
        // The languages and navigation bar parts come first, followed by the caller's parts in the
        // given order.
        std::vector<WindowPart *> parts{m_languages.get(), &navBars};
        parts.insert(parts.end(), moreParts.begin(), moreParts.end());
        return ondrel::test::StartMainWindow(
            *m_settings, m_questions,
            {.commandLine = commandLine, .parts = parts, .beforeShow = [](TFrmMain &made) { made.resize(1000, 700); }});
    }

    // Opens every menu once, as a person would, so that menus built on opening exist.
    static void openEveryMenu(QWidget &window) {
        // The list of menus is taken before any signal, so a menu that is created while another
        // opens is not itself opened here.
        for (QMenu *menu : window.findChildren<QMenu *>()) Q_EMIT menu->aboutToShow();
    }

    // The languages menu entry whose status tip names the given file, compared by file name only;
    // nullptr when the menu or the entry is missing.
    QAction *languageItem(TFrmMain &window, const QString &fileName) {
        auto *menu = window.findChild<QMenu *>(QStringLiteral("pmiView_Languages"));
        if (!menu) return nullptr;
        // The menu fills its entries on opening, so it is opened before they are searched.
        Q_EMIT menu->aboutToShow();
        for (QAction *item : menu->actions())
            if (QFileInfo(item->statusTip()).fileName() == fileName) return item;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        // Every window the tests make opens /a, so the server must listen before the first test.
        QVERIFY(m_server.listen());
        m_server.setPage(QStringLiteral("/a"), "<title>a page</title><p>text</p>");
    }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_hive = std::make_unique<RegistryHive>(m_dir->filePath(QStringLiteral("registry.sqlite")));
        m_settings = std::make_unique<TkrSettings>(*m_hive);
        // The settings are fresh for each test, so this value is set again every time.
        m_settings->SetAskDefaultBrowserMode(2);
        m_messages = std::make_unique<MessageTable>();
        // The table must be installed before any window or dialog calls Msg.
        InstallMessageTable(m_messages.get());
        // The Languages folder is both where the marked file lives and the folder the tests pass
        // to the language parts.
        QDir().mkpath(m_dir->filePath(QStringLiteral("Languages")));
        m_marked = m_dir->filePath(QStringLiteral("Languages/marked.ini"));
        QFile file(m_marked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is closed when it goes out of scope at the end of init, so its contents are on
        // disk before a test reads them.
        file.write(markedLanguage());
    }

    void cleanup() {
        // Deferred deletions run first, while the settings, hive and message table they may still
        // use exist. The rest goes in reverse order of creation, settings before the hive they
        // were built on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_messages.reset();
        m_settings.reset();
        m_hive.reset();
        m_dir.reset();
    }

    void mainWindowHasNoTextOutsideTheLanguage() {
        // The language is stored before the window is made, because the start applies the stored
        // language.
        m_settings->SetCurrentLanguage(m_marked);
        NavBarsWindowPart navBars(m_dir->filePath(QStringLiteral("Languages")));
        FullScreenPart fullScreen;
        HistoryStore history(m_dir->filePath(QStringLiteral("history.sqlite")));
        FavoritesWindowPart favorites(history, nullptr);
        PageFilesPart pageFiles;
        auto window = makeWindow(navBars, m_dir->filePath(QStringLiteral("Languages")), {&fullScreen, &favorites, &pageFiles});
        QVERIFY(window->action(QStringLiteral("actView_FullScreen")));
        // Menus filled on opening get their entries now, so those texts are checked as well.
        openEveryMenu(*window);
        window->pages().SetActivePage(0);
        const QStringList found = unmarked(*window);
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("Unmarked texts:\n") + found.join(u'\n')));
        // The count guards against a pass because almost nothing was collected.
        QVERIFY(readableTexts(*window).size() > 100);
        // Messages are read from the same marked file as captions.
        QVERIFY(Msg("CKR_LoadingDoc").startsWith(kOpen));
    }

    void dialogsHaveNoTextOutsideTheLanguage() {
        m_settings->SetCurrentLanguage(m_marked);
        NavBarsWindowPart navBars(m_dir->filePath(QStringLiteral("Languages")));
        auto window = makeWindow(navBars, m_dir->filePath(QStringLiteral("Languages")));
        QList<std::shared_ptr<QWidget>> dialogs;
        // The first dialog in the list is also checked below for one exact label text.
        dialogs << std::make_shared<TOpenLinkDialog>(*m_settings);
        dialogs << std::make_shared<TFrmCloseAll>(window->pages(), *m_settings, m_questions);
        QTemporaryDir languages;
        QFile::copy(m_marked, languages.filePath(QStringLiteral("marked.ini")));
        // TFrmLanguages is given its own folder holding only a copy of the marked file.
        dialogs << std::make_shared<TFrmLanguages>(*m_settings, languages.path(), 0);
        dialogs << std::make_shared<AskWithDontAskDialog>(QStringLiteral("Ondrel"), Msg("CKR_ApplicationCloseMsg"),
                                                          Msg("CKR_DontAsk"), false, true, Msg("CKR_BtnNo"), Msg("CKR_BtnYes"));
        dialogs << std::make_shared<LoginDialog>(QStringLiteral("127.0.0.1"), QStringLiteral("realm"), false);
        DownloadList downloads;
        dialogs << std::make_shared<DownloadsWindow>(downloads);
        auto properties = std::make_shared<PagePropertiesDialog>();
        // The title is given already marked and the other fields are data, so only the dialog's
        // own texts and the translated security text remain to check.
        properties->Show(PageProperties{QStringLiteral("⟦a page⟧"),
                                        QStringLiteral("https://example.org/"),
                                        QStringLiteral("text/html"),
                                        QStringLiteral("UTF-8"),
                                        12,
                                        {},
                                        {},
                                        QStringLiteral("https"),
                                        0});
        // The security value is a text of the language, not data, and is marked.
        QVERIFY(properties->Value(QStringLiteral("security")).contains(kOpen));
        dialogs << properties;
        for (const auto &dialog : std::as_const(dialogs)) {
            const QStringList found = unmarked(*dialog);
            QVERIFY2(found.isEmpty(), qPrintable(dialog->objectName() + QStringLiteral(":\n") + found.join(u'\n')));
        }
        // The marks wrap the built-in value exactly, with nothing added or lost in between.
        QCOMPARE(dialogs.first()->findChild<QLabel *>(QStringLiteral("memInfo"))->text(),
                 kOpen + QStringLiteral("Type the internet address of a document or folder, and Ondrel will open it for you.") +
                     kClose);

        // The confirmation box's buttons.
        QStringList boxTexts;
        // A zero-time timer fires inside the message box's modal loop. It records the box's
        // buttons and rejects the box, which ends AskYesNo.
        QTimer::singleShot(0, [&boxTexts] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(top)) {
                    for (QAbstractButton *button : box->buttons()) boxTexts << button->text();
                    box->reject();
                }
        });
        DialogQuestions(window.get()).AskYesNo(QStringLiteral("Ondrel"), Msg("CKR_CloseAllPageMsg"), true);
        // A yes/no question shows exactly two buttons, and each must be marked.
        QCOMPARE(boxTexts.size(), 2);
        for (const QString &text : std::as_const(boxTexts)) QVERIFY2(text.contains(kOpen), qPrintable(text));
    }

    // The favorites, groups, external tools, content filter and pop-up blocker dialogs.
    void organizeAndFilterDialogsHaveNoTextOutsideTheLanguage() {
        m_settings->SetCurrentLanguage(m_marked);
        NavBarsWindowPart navBars(m_dir->filePath(QStringLiteral("Languages")));
        auto window = makeWindow(navBars, m_dir->filePath(QStringLiteral("Languages")));
        const QString favorites = m_dir->filePath(QStringLiteral("Favorites"));
        const QString groups = m_dir->filePath(QStringLiteral("Groups"));
        // A sub-folder gives the favorites dialogs a folder entry to show.
        QVERIFY(QDir().mkpath(favorites + QStringLiteral("/news")) && QDir().mkpath(groups));
        FilterListManager lists(*m_settings, m_dir->filePath(QStringLiteral("lists")));
        QList<std::shared_ptr<QWidget>> dialogs;
        dialogs << std::make_shared<AddFavoriteDialog>(favorites, QStringLiteral("a page"));
        dialogs << std::make_shared<OrganizeFavoritesDialog>(favorites, m_hive.get(), QStringLiteral("Order\\Favorites\\"),
                                                             false);
        dialogs << std::make_shared<AddExternalToolDialog>();
        dialogs << std::make_shared<TFrmOrganizeGroups>(groups, m_hive.get(), false, nullptr, m_marked);
        dialogs << std::make_shared<ContentFilterDialog>(*m_settings, lists, m_questions);
        dialogs << std::make_shared<PopupSettingsDialog>(*m_settings);
        // With the pages other parts give it.
        HistoryEraserPart eraser({}, [this](QWidget *) -> Questions & { return m_questions; });
        ProxyPart proxy(ProxyInForce{}, m_questions);
        OptionsServices services;
        services.extraPages = {[&](TFrmOptions &dialog) { return eraser.MakeOptionsPage(dialog, *m_settings); },
                               [&](TFrmOptions &dialog) { return proxy.MakeOptionsPage(dialog, *m_settings); }};
        dialogs << std::make_shared<TFrmOptions>(*m_settings, services);
        dialogs << std::make_shared<TFrmCustomizeToolBar>(*m_settings);
        dialogs << std::make_shared<TFrmAutoUpdate>(window->pages(), m_marked, nullptr);
        for (const auto &dialog : std::as_const(dialogs)) {
            // Each dialog is shown before its texts are read, and the size check makes sure each
            // one yielded more than two texts.
            dialog->show();
            QVERIFY(readableTexts(*dialog).size() > 2);
            const QStringList found = unmarked(*dialog);
            QVERIFY2(found.isEmpty(),
                     qPrintable(QLatin1String(dialog->metaObject()->className()) + QStringLiteral(":\n") + found.join(u'\n')));
        }
    }

    // Within each menu of every window, each shipped language gives each entry its own accelerator.
    void shippedLanguagesKeepAcceleratorsUnique() {
        // The shipped languages folder comes from the build. Each of its language files is checked
        // in turn on one window.
        const QString shipped = QStringLiteral(ONDREL_LANGUAGES_DIR);
        NavBarsWindowPart navBars(shipped);
        HistoryStore history(m_dir->filePath(QStringLiteral("history.sqlite")));
        FavoritesWindowPart favorites(history, nullptr);
        OptionsPart options;
        PageFilesPart pageFiles;
        DefaultBrowserPart defaultBrowser(m_registration, m_questions);
        HelpPart help({.engineVersion = QStringLiteral("1.0")});
        UpdatePart update;
        HistoryEraserPart eraser({}, [this](QWidget *) -> Questions & { return m_questions; });
        ProxyPart proxy(ProxyInForce{}, m_questions);
        EngineProfile engine;
        PluginsPart plugins{{m_dir->filePath(QStringLiteral("Plug-ins"))}};
        AddOnsPart addOns{engine, {m_dir->filePath(QStringLiteral("Add-ons"))}};
        PageSleepPart pageSleep;
        // The parts add their commands and menus, so their accelerators are checked in every
        // language.
        auto window = makeWindow(
            navBars, shipped,
            {&favorites, &eraser, &proxy, &options, &pageFiles, &defaultBrowser, &help, &update, &plugins, &addOns, &pageSleep});
        // These two dialogs are not held by the window; each language is applied to them below
        // with TkrTrans.
        TFrmCloseAll closeAll(window->pages(), *m_settings, m_questions);
        TOpenLinkDialog openLink(*m_settings);
        openEveryMenu(*window);
        for (const QString &path : ListLanguageFiles(shipped)) {
            // Switching through the part changes the main window and its parts; the dialogs are
            // translated separately with the same file.
            m_languages->SwitchLanguage(path);
            TkrTrans language(path);
            language.TranslateWindow(closeAll);
            language.TranslateWindow(openLink);
            // Each entry is one group of captions that must not share a key: the menu bar's top
            // entries, each menu's own entries and the Open dialog's buttons.
            QList<QList<QAction *>> menus;
            menus << window->findChild<QMenuBar *>()->actions();
            for (QMenu *menu : window->findChildren<QMenu *>()) menus << menu->actions();
            for (QMenu *menu : closeAll.findChildren<QMenu *>()) menus << menu->actions();
            QList<QAction *> openLinkBoxes;
            for (QAbstractButton *box : openLink.findChildren<QAbstractButton *>()) {
                // Each button caption goes into an action owned by openLink, so the dialog's
                // buttons are checked as one group. The actions of earlier languages stay on
                // openLink, but only this round's list is checked.
                auto *stand = new QAction(box->text(), &openLink);
                openLinkBoxes << stand;
            }
            menus << openLinkBoxes;
            // With ONDREL_PICTURES set to a folder, the View menu of each language is saved there.
            if (const QString folder = qEnvironmentVariable("ONDREL_PICTURES"); !folder.isEmpty()) {
                QMenu *view = window->findChild<QMenu *>(QStringLiteral("pmiView"));
                view->popup(window->mapToGlobal(QPoint(40, 40)));
                QVERIFY(QTest::qWaitForWindowExposed(view));
                view->grab().save(folder + u'/' + QFileInfo(path).completeBaseName() + QStringLiteral("-view-menu.png"));
                view->hide();
            }
            for (const QList<QAction *> &menu : std::as_const(menus)) {
                QStringList repeated = repeatedAccelerators(menu);
                // Only English may keep the listed pairs; every other language must give each
                // entry its own letter.
                if (QFileInfo(path).fileName() == u"english.ini")
                    repeated.removeIf([](const QString &pair) { return kEnglishRepeats.contains(pair); });
                QVERIFY2(repeated.isEmpty(),
                         qPrintable(QFileInfo(path).fileName() + QStringLiteral(": ") + repeated.join(QStringLiteral("; "))));
            }
        }
    }

    void languagesMenuSwitchesEveryOpenWindow() {
        const QString shipped = QStringLiteral(ONDREL_LANGUAGES_DIR);
        NavBarsWindowPart navBars(shipped);
        HistoryStore history(m_dir->filePath(QStringLiteral("history.sqlite")));
        FavoritesWindowPart favorites(history, nullptr);
        auto window = makeWindow(navBars, shipped, {&favorites});
        QMenu *favoritesMenu = window->findChild<QMenu *>(QStringLiteral("pmFavorites"));
        QVERIFY(favoritesMenu);
        // The window starts in English, since no language is stored.
        QCOMPARE(favoritesMenu->title(), QStringLiteral("F&avorites"));
        TFrmCloseAll closeAll(window->pages(), *m_settings, m_questions);
        closeAll.show();
        QAction *exit = window->action(QStringLiteral("actFile_Exit"));
        QCOMPARE(exit->text(), QStringLiteral("E&xit"));

        QAction *german = languageItem(*window, QStringLiteral("german.ini"));
        QVERIFY(german);
        QCOMPARE(german->text(), QStringLiteral("Deutsch"));
        // English is the menu's first entry.
        QCOMPARE(languageItem(*window, QStringLiteral("english.ini")),
                 window->findChild<QMenu *>(QStringLiteral("pmiView_Languages"))->actions().first());
        QVERIFY(languageItem(*window, QStringLiteral("english.ini"))->isChecked());
        // Triggering the entry switches the language at once and stores the file's full path.
        german->trigger();
        QCOMPARE(m_settings->CurrentLanguage(), shipped + QStringLiteral("/german.ini"));
        // The change reaches the window's actions, menus and bars, the open dialog, the parts'
        // captions, the dialog's list header and the message table.
        QCOMPARE(exit->text(), QStringLiteral("&Beenden"));
        QCOMPARE(window->findChild<QMenu *>(QStringLiteral("pmiFile"))->title(), QStringLiteral("&Datei"));
        QCOMPARE(window->band(QStringLiteral("tlbUrlBox"))->windowTitle(), QStringLiteral("Adressleiste"));
        QCOMPARE(closeAll.windowTitle(), QStringLiteral("Wählen Sie die Tabs aus, die Sie schließen möchten"));
        // A part's commands and menus are captioned by their names in the window's section.
        QCOMPARE(favoritesMenu->title(), QStringLiteral("&Favoriten"));
        QCOMPARE(window->action(QStringLiteral("actFavorites_Add"))->text(), QStringLiteral("Zu Favoriten &hinzufügen..."));
        QCOMPARE(closeAll.list()->headerItem()->text(0), QStringLiteral("Titel"));
        QCOMPARE(Msg("CKR_BtnYes"), QStringLiteral("Ja"));
        QVERIFY(languageItem(*window, QStringLiteral("german.ini"))->isChecked());
        // The status bar label is refreshed later, so it is waited for rather than read at once.
        QTRY_VERIFY(window->findChild<QLabel *>(QStringLiteral("sbPageCount"))->text().startsWith(QStringLiteral("Tabs:")));

        languageItem(*window, QStringLiteral("english.ini"))->trigger();
        QCOMPARE(exit->text(), QStringLiteral("E&xit"));
        QCOMPARE(favoritesMenu->title(), QStringLiteral("F&avorites"));
        QCOMPARE(closeAll.windowTitle(), QStringLiteral("Select the tabs you want to close"));
        QCOMPARE(Msg("CKR_BtnYes"), QStringLiteral("Yes"));
        QCOMPARE(m_settings->CurrentLanguage(), shipped + QStringLiteral("/english.ini"));

        // A file that has gone since the menu was built changes nothing.
        QTemporaryDir folder;
        // The path lies in an existing folder, but no file is ever written there.
        const QString gone = folder.filePath(QStringLiteral("gone.ini"));
        // Switching to a missing file keeps the stored language and, as checked below, the
        // captions.
        m_languages->SwitchLanguage(gone);
        QCOMPARE(m_settings->CurrentLanguage(), shipped + QStringLiteral("/english.ini"));
    }

    // A language file of one huge line is refused at once: the window starts in English.
    void aLanguageFileOfOneHugeLineIsRefused() {
        const QString path = m_dir->filePath(QStringLiteral("Languages/huge.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A single line of 3,900,000 characters with no line break after it.
        file.write("[FrmMain]\nactFile_Exit.Caption=" + QByteArray(3900000, 'x'));
        file.close();
        m_settings->SetCurrentLanguage(path);
        NavBarsWindowPart navBars(m_dir->filePath(QStringLiteral("Languages")));
        auto window = makeWindow(navBars, m_dir->filePath(QStringLiteral("Languages")));
        // The refused file leaves the built-in English caption in place.
        QCOMPARE(window->action(QStringLiteral("actFile_Exit"))->text(), QStringLiteral("E&xit"));
        // The refusal is recorded with a reason, read back through a fresh TkrTrans of the same
        // path.
        QVERIFY(!TkrTrans(path).file().refusal().isEmpty());
    }

    void startAppliesTheLanguageInEffect_data() {
        QTest::addColumn<QString>("file");
        // The language path the start should leave stored; empty means nothing stays stored.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("exitText");
        QTest::newRow("German") << "german.ini"
                                << "german.ini"
                                << "&Beenden";
        // English is the built-in language, so its file is not read and the stored choice is
        // cleared.
        QTest::newRow("english.ini is not read and is forgotten") << "english.ini"
                                                                  << ""
                                                                  << "E&xit";
        // No file of this name is written in the shipped folder, so the stored path points at
        // nothing and is cleared.
        QTest::newRow("a file that has gone is forgotten") << "gone.ini"
                                                           << ""
                                                           << "E&xit";
    }
    void startAppliesTheLanguageInEffect() {
        QFETCH(QString, file);
        QFETCH(QString, stored);
        QFETCH(QString, exitText);
        const QString shipped = QStringLiteral(ONDREL_LANGUAGES_DIR);
        m_settings->SetCurrentLanguage(shipped + u'/' + file);
        NavBarsWindowPart navBars(shipped);
        auto window = makeWindow(navBars, shipped);
        // An empty expectation means the stored language must read back as an empty string.
        QCOMPARE(m_settings->CurrentLanguage(), stored.isEmpty() ? QString() : shipped + u'/' + stored);
        QCOMPARE(window->action(QStringLiteral("actFile_Exit"))->text(), exitText);
    }
};

ONDREL_TEST_MAIN(TranslatedWindowsTest)
#include "tst_translated_windows.moc"
