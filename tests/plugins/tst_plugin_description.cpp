// Plug-in descriptions, script files, the plug-in's own settings files and the plug-in bar's
// buttons and run identifiers, on real files (no engine).

#include "plugins/PluginBar.h"
#include "plugins/PluginDescription.h"
#include "plugins/PluginSettingsFile.h"

#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using namespace ondrel;

namespace {

// Creates missing parent folders first, as opening a QFile does not create them. A failed open
// fails the running test but returns only from this helper.
void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Returns "<missing>" when the file cannot be opened. A comparison with expected contents then
// fails visibly, instead of an empty result matching an empty expectation.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

// Checks, on real files in a fresh temporary folder, how plug-in descriptions, menus, paths,
// script texts, run identifiers and plug-in settings files are read and written, and how the
// plug-in bar builds, reloads and clicks its buttons.
class PluginDescriptionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &relative) const { return m_dir->filePath(relative); }

    // A plug-in folder with its description and the given files.
    QString plugin(const QString &name, const QByteArray &description, const QStringList &files = {}) {
        // A null description writes no plugin.ini at all, whereas an empty but non-null one writes
        // an empty file. Every listed file gets the single byte "x", enough for it to exist.
        const QString folder = path(QStringLiteral("Plug-ins/") + name);
        QDir().mkpath(folder);
        if (!description.isNull()) writeFile(folder + QStringLiteral("/plugin.ini"), description);
        for (const QString &file : files) writeFile(folder + u'/' + file, "x");
        return folder;
    }

private Q_SLOTS:
    // Each test function gets a new temporary folder, and replacing the pointer deletes the
    // previous one. Plug-in folders from one test therefore never show up in another test's bar.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    // Kinds as ints: 1 is Script, 2 is EXE, 3 is COM, and anything else (including empty) is 0.
    // The rows expect the module type to be matched ignoring case and with surrounding quotes
    // removed.
    void kinds_data() {
        QTest::addColumn<QByteArray>("moduleType");
        QTest::addColumn<int>("kind");
        QTest::newRow("script") << QByteArray("Script") << 1;
        QTest::newRow("script lower case") << QByteArray("sCRIPT") << 1;
        QTest::newRow("program") << QByteArray("exe") << 2;
        QTest::newRow("component") << QByteArray("COM") << 3;
        QTest::newRow("quoted") << QByteArray("\"EXE\"") << 2;
        QTest::newRow("other") << QByteArray("DLL") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
    }
    void kinds() {
        QFETCH(QByteArray, moduleType);
        QFETCH(int, kind);
        // The lower-case section and key names still count. The type "M2Plugin_BUTTON" is expected
        // to come back as "BUTTON", with the prefix stripped.
        const TPluginInfo info =
            ReadPluginInfo(plugin(QStringLiteral("P"), "[general]\ntype=M2Plugin_BUTTON\nmoduletype=" + moduleType + "\n"));
        QCOMPARE(int(info.kind), kind);
        QCOMPARE(info.type, QStringLiteral("BUTTON"));
    }

    void generalValues() {
        // CRLF line endings and a quoted ButtonText are used here. The ",2" after the icon's file
        // name is expected to be dropped when the icon is resolved inside the folder.
        const QString folder = plugin(QStringLiteral("Tools"),
                                      "[General]\r\nModuleType=EXE\r\nButtonText=\"Run it\"\r\n"
                                      "Exec=D:\\Programs\\Tool\\tool.exe\r\nName=Named tool\r\nCLSID={1234}\r\n"
                                      "Icon=pic.png,2\r\nHotIcon=missing.png\r\n",
                                      {QStringLiteral("tool.exe"), QStringLiteral("pic.png")});
        const TPluginInfo info = ReadPluginInfo(folder);
        // The folder is reported with a trailing slash, which is why PathInside can be given it
        // directly.
        QCOMPARE(info.folder, folder + u'/');
        QCOMPARE(info.folderName, QStringLiteral("Tools"));
        QCOMPARE(info.descriptionPath, folder + QStringLiteral("/plugin.ini"));
        QCOMPARE(info.buttonText, QStringLiteral("Run it"));
        // A full path of another drive runs the file of that name from the plug-in's folder.
        QCOMPARE(info.exec, QStringLiteral("tool.exe"));
        QCOMPARE(PathInside(info.folder, info.exec), folder + QStringLiteral("/tool.exe"));
        // With no ToolTip key, the Name value becomes the tool tip.
        QCOMPARE(info.toolTip, QStringLiteral("Named tool"));
        QCOMPARE(info.classId, QStringLiteral("{1234}"));
        QCOMPARE(info.icon, folder + QStringLiteral("/pic.png"));
        QCOMPARE(info.hotIcon, info.icon);  // the hot icon's file is missing
        QVERIFY(info.menu.isEmpty());
    }

    void fallbacksAndMissingIcon() {
        // Checks the order of preference: FileName serves as the program when there is no Exec,
        // ToolTip wins over Name, and ClsidExtension wins over CLSID. The icon gone.ico does not
        // exist, so it is left empty, even though hot.png does exist.
        const QString folder = plugin(QStringLiteral("F"),
                                      "[General]\nFileName=run.js\nToolTip=Own tip\nName=Not used\n"
                                      "ClsidExtension={A}\nCLSID={B}\nIcon=gone.ico\nHotIcon=hot.png\n",
                                      {QStringLiteral("hot.png")});
        const TPluginInfo info = ReadPluginInfo(folder);
        QCOMPARE(info.exec, QStringLiteral("run.js"));
        QCOMPARE(info.toolTip, QStringLiteral("Own tip"));
        QCOMPARE(info.classId, QStringLiteral("{A}"));
        // Without an icon there is no hot icon either.
        QVERIFY(info.icon.isEmpty());
        QVERIFY(info.hotIcon.isEmpty());
    }

    void folderWithoutDescription() {
        // Even with no plugin.ini, the folder name is filled in and the kind is 0.
        const TPluginInfo info = ReadPluginInfo(plugin(QStringLiteral("Bare"), QByteArray()));
        QCOMPARE(info.folderName, QStringLiteral("Bare"));
        QCOMPARE(int(info.kind), 0);
        QVERIFY(info.buttonText.isEmpty() && info.exec.isEmpty() && info.menu.isEmpty());
    }

    void myIE2Buttons() {
        // A MenuItems section with ItemCounts=0 yields no entries, so the MyIE2Buttons section is
        // read instead. Entry icons resolve to full paths inside the folder, and an entry without
        // an icon gets an empty one.
        const QString folder = plugin(QStringLiteral("M"),
                                      "[General]\nModuleType=Script\n[MenuItems]\nItemCounts=0\n"
                                      "[MyIE2Buttons]\nCount=2\nFileName1=a.js\nName1=First\nIcon1=a.png\n"
                                      "FileName2=b.js\nName2=Second\n",
                                      {QStringLiteral("a.js"), QStringLiteral("b.js"), QStringLiteral("a.png")});
        const TPluginInfo info = ReadPluginInfo(folder);
        QCOMPARE(info.menu.size(), 2);
        QCOMPARE(info.menu.at(0), (PluginMenuEntry{false, QStringLiteral("First"), QStringLiteral("a.js"), folder + "/a.png"}));
        QCOMPARE(info.menu.at(1), (PluginMenuEntry{false, QStringLiteral("Second"), QStringLiteral("b.js"), QString()}));
    }

    void menuItemsRules() {
        // Here MenuItems yields entries, so MyIE2Buttons is not read at all (its "Not read"
        // caption must not appear). The backslash in "sub\two.js" is accepted as a separator.
        const QString folder = plugin(QStringLiteral("Menu"),
                                      "[MenuItems]\nItemCounts=6\nFileName1=one.js\nCaption1=One\n"
                                      "FileName2=gone.js\nCaption2=Missing file\nCaption3=-x\n"
                                      "FileName4=\nCaption4=No file\nFileName5=..\\..\\outside.js\nCaption5=Outside\n"
                                      "FileName6=sub\\two.js\nCaption6=Two\n"
                                      "[MyIE2Buttons]\nCount=1\nFileName1=one.js\nName1=Not read\n",
                                      {QStringLiteral("one.js"), QStringLiteral("sub/two.js")});
        // outside.js is written at the root of the temporary folder, two levels above
        // Plug-ins/Menu, which is exactly where "..\..\outside.js" points. The file really exists,
        // so leaving its entry out comes from the path rule, not from a missing file.
        writeFile(path(QStringLiteral("outside.js")), "x");
        const TPluginInfo info = ReadPluginInfo(folder);
        QStringList captions;
        for (const PluginMenuEntry &entry : info.menu) captions << entry.caption;
        // A missing file, an empty name and a file outside the folder leave their entries out;
        // "-x" is a separator.
        QCOMPARE(captions, (QStringList{QStringLiteral("One"), QStringLiteral("-"), QStringLiteral("Two")}));
        // The "-x" caption without a file became an entry flagged as a separator, with "-" as its
        // caption.
        QVERIFY(info.menu.at(1).separator);
    }

    void hugeCountIsBounded() {
        // An ItemCounts near the int maximum, with 300 separator captions present. The menu must
        // stop at kMaxPluginMenuEntries instead of trusting the count.
        QByteArray description = "[MenuItems]\nItemCounts=2147483647\n";
        for (int n = 1; n <= 300; ++n) description += "Caption" + QByteArray::number(n) + "=-\n";
        const TPluginInfo info = ReadPluginInfo(plugin(QStringLiteral("Huge"), description));
        QCOMPARE(info.menu.size(), kMaxPluginMenuEntries);
    }

    // Backslashes count as separators, and only paths that stay inside the folder resolve.
    // Anything that climbs out with "..", absolute paths, drive letters, "." and the empty string
    // all give an empty result.
    void pathInside_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file") << "a.js"
                              << "/p/a.js";
        QTest::newRow("sub folder") << "sub\\a.js"
                                    << "/p/sub/a.js";
        QTest::newRow("parent") << "../a.js"
                                << "";
        QTest::newRow("parent, backslashes") << "..\\..\\a.js"
                                             << "";
        QTest::newRow("down and up") << "sub/../../a.js"
                                     << "";
        QTest::newRow("absolute") << "/bin/sh"
                                  << "";
        QTest::newRow("drive") << "C:\\a.js"
                               << "";
        QTest::newRow("dot") << "."
                             << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void pathInside() {
        QFETCH(QString, relative);
        QFETCH(QString, expected);
        QCOMPARE(PathInside(QStringLiteral("/p"), relative), expected);
    }

    // With script tags, the language comes from the language or type attribute, and JavaScript is
    // the default when there is none. The code is taken from the last script block with its outer
    // line breaks trimmed. Both id markers are replaced by the run id in quotes.
    void scriptText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("code");
        QTest::newRow("tags") << "<SCRIPT language=\"VBScript\">\r\nMsgBox 1\r\n</script>\r\n"
                              << "VBScript"
                              << "MsgBox 1";
        QTest::newRow("no tags") << "a();\nb();"
                                 << "JavaScript"
                                 << "a();\nb();";
        QTest::newRow("type attribute") << "<script type=\"text/javascript\">\nx=1\n</script>"
                                        << "text/javascript"
                                        << "x=1";
        QTest::newRow("no equals") << "<script>\nx\n</script>"
                                   << "JavaScript"
                                   << "x";
        QTest::newRow("last end tag") << "<script>\na\n</script>\n<script>\nb\n</script>\ntrailing"
                                      << "JavaScript"
                                      << "b";
        QTest::newRow("id markers") << "f([%Secure_Script_ID%], %MAX_Security_ID);"
                                    << "JavaScript"
                                    << "f(\"ID_1\", \"ID_1\");";
        QTest::newRow("empty") << ""
                               << "JavaScript"
                               << "";
    }
    void scriptText() {
        QFETCH(QString, text);
        QFETCH(QString, language);
        QFETCH(QString, code);
        // "ID_1" is the run identifier put in place of the markers.
        const PluginScript script = PluginScriptFromText(text, QStringLiteral("ID_1"));
        QCOMPARE(script.language, language);
        QCOMPARE(script.code, code);
    }

    void runIdentifiers() {
        // A run identifier is "ID_" followed by 32 upper-case hex digits, 35 characters in all.
        // Two calls are expected to differ.
        const QString a = NewRunIdentifier();
        QCOMPARE(a.size(), 35);
        QVERIFY(a.startsWith(QLatin1String("ID_")));
        for (QChar c : a.mid(3)) QVERIFY(c.isDigit() || (c >= u'A' && c <= u'F'));
        QVERIFY(NewRunIdentifier() != a);
    }

    void programParameters() {
        // The URL is passed unquoted even though it contains a space, and the result ends with a
        // space.
        QCOMPARE(ProgramPluginParameters(42, QStringLiteral("http://h/a b")), QStringLiteral("-n=42 -u=http://h/a b "));
    }

    void safeName_data() {
        // SafeName replaces separators and reserved characters with "_", collapsing each run of
        // them to a single "_". For example, "C:\x.ini" becomes "C_x.ini" and "a<>|?*b" becomes
        // "a_b". Leading separators are stripped, the dots of ".." stay, and names are cut to 240
        // characters.
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "settings.ini"
                               << "settings.ini";
        QTest::newRow("two dots, backslash") << "..\\a.ini"
                                             << ".._a.ini";
        QTest::newRow("leading separators") << "\\/a.ini"
                                            << "a.ini";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << "etc_passwd";
        QTest::newRow("drive") << "C:\\x.ini"
                               << "C_x.ini";
        QTest::newRow("runs collapse") << "a<>|?*b"
                                       << "a_b";
        QTest::newRow("cut") << QString(300, u'x') << QString(240, u'x');
    }
    void safeName() {
        QFETCH(QString, argument);
        QFETCH(QString, name);
        QCOMPARE(PluginSettingsFile::SafeName(argument), name);
    }

    void onlyFilesOfTheFolder() {
        // The empty description still writes plugin.ini, and ".._x.ini" is the name SafeName makes
        // from "..\x.ini".
        const QString folder = plugin(QStringLiteral("S"), "", {QStringLiteral("own.ini"), QStringLiteral(".._x.ini")});
        writeFile(path(QStringLiteral("Plug-ins/x.ini")), "[a]\nb=outside\n");
        // A symbolic link inside the folder points at a file outside it. ExistingFile must refuse
        // it even though the target exists.
        QVERIFY(QFile::link(path(QStringLiteral("Plug-ins/x.ini")), folder + QStringLiteral("/link.ini")));
        // A directory with an .ini name must be refused too, since only regular files count.
        QDir().mkpath(folder + QStringLiteral("/dir.ini"));
        QCOMPARE(PluginSettingsFile::ExistingFile(folder, QStringLiteral("own.ini")), folder + QStringLiteral("/own.ini"));
        QCOMPARE(PluginSettingsFile::ExistingFile(folder, QStringLiteral("..\\x.ini")), folder + QStringLiteral("/.._x.ini"));
        for (const char *refused : {"..", ".", "link.ini", "dir.ini", "missing.ini", "", "/", "../x.ini/"})
            QVERIFY2(PluginSettingsFile::ExistingFile(folder, QLatin1String(refused)).isEmpty(), refused);
    }

    void readAndWrite() {
        const QString file = path(QStringLiteral("s.ini"));
        // Section and key lookups are expected to ignore case, and surrounding quotes are removed
        // from read values.
        writeFile(file, "; kept\r\n[Main]\r\nA=1\r\nb=\"quoted\"\r\n\r\n[Other]\r\nA=other\r\n");
        QCOMPARE(PluginSettingsFile::Read(file, QStringLiteral("main"), QStringLiteral("B"), QStringLiteral("d")),
                 QStringLiteral("quoted"));
        QCOMPARE(PluginSettingsFile::Read(file, QStringLiteral("Main"), QStringLiteral("none"), QStringLiteral("d")),
                 QStringLiteral("d"));
        // Write keeps the comment, the CRLF endings and the other section as they are. An existing
        // key is rewritten in place, using the letter case given here ("A=1" becomes "a=2"). A new
        // key goes at the end of its section before the blank line, a line break in a value
        // becomes a space, and a new section is appended at the end of the file.
        QVERIFY(PluginSettingsFile::Write(file, QStringLiteral("MAIN"), QStringLiteral("a"), QStringLiteral("2")));
        QVERIFY(PluginSettingsFile::Write(file, QStringLiteral("Main"), QStringLiteral("c"), QStringLiteral("line\nbreak")));
        QVERIFY(PluginSettingsFile::Write(file, QStringLiteral("New"), QStringLiteral("k"), QStringLiteral("v")));
        QCOMPARE(readFile(file), QByteArray("; kept\r\n[Main]\r\na=2\r\nb=\"quoted\"\r\nc=line break\r\n\r\n[Other]\r\n"
                                            "A=other\r\n[New]\r\nk=v\r\n"));
        // Names that would make other sections or keys are refused, and the file stays.
        const QByteArray before = readFile(file);
        // Section or key names that contain brackets, line breaks or "=", and empty keys, are
        // refused, leaving the file byte for byte as it was.
        QVERIFY(!PluginSettingsFile::Write(file, QStringLiteral("a]\n[b"), QStringLiteral("k"), QStringLiteral("v")));
        QVERIFY(!PluginSettingsFile::Write(file, QStringLiteral("Main"), QStringLiteral("k=v"), QStringLiteral("v")));
        QVERIFY(!PluginSettingsFile::Write(file, QStringLiteral("Main"), QString(), QStringLiteral("v")));
        QCOMPARE(readFile(file), before);
        // A missing file is not created.
        QVERIFY(!PluginSettingsFile::Write(path(QStringLiteral("none.ini")), QStringLiteral("a"), QStringLiteral("b"),
                                           QStringLiteral("c")));
        QVERIFY(!QFile::exists(path(QStringLiteral("none.ini"))));
    }

    // ---- the bar ----

    void barButtonsFromBothFolders() {
        // The folder "beta" is lower case, and "ALPHA" under own matches "Alpha" only when case is
        // ignored. The expected buttons are therefore the own ALPHA, then beta and Gamma, in name
        // order regardless of case, each named after the folder that won.
        plugin(QStringLiteral("beta"), "[General]\nButtonText=Beta\n");
        plugin(QStringLiteral("Alpha"), "[General]\nButtonText=Shipped alpha\n");
        plugin(QStringLiteral("Gamma"), "[General]\nButtonText=Gamma\n[MenuItems]\nItemCounts=1\nFileName1=g.js\nCaption1=G\n",
               {QStringLiteral("g.js")});
        writeFile(path(QStringLiteral("own/ALPHA/plugin.ini")), "[General]\nButtonText=Own alpha\n");
        QToolBar band;
        // The band is the bar's parent and owns it, so the test never deletes the bar.
        auto *bar = new TkrPluginBar(&band);
        bar->OnGetButtonName = [](const QString &folder) { return QStringLiteral("btn_") + folder; };
        QSignalSpy reloads(bar, &TkrPluginBar::reloaded);
        bar->SetFolders({path(QStringLiteral("Plug-ins")), path(QStringLiteral("own"))});
        QStringList texts;
        QStringList names;
        for (TPluginButton *button : bar->Buttons()) texts << button->text(), names << button->objectName();
        QCOMPARE(texts, (QStringList{QStringLiteral("Own alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
        QCOMPARE(names, (QStringList{QStringLiteral("btn_ALPHA"), QStringLiteral("btn_beta"), QStringLiteral("btn_Gamma")}));
        // The bar's buttons are the band's actions, in the same order.
        QCOMPARE(band.actions(), (QList<QAction *>{bar->Buttons().at(0), bar->Buttons().at(1), bar->Buttons().at(2)}));
        QVERIFY(bar->Buttons().at(2)->menu());
        QCOMPARE(bar->Buttons().at(2)->menu()->actions().size(), 1);
        QCOMPARE(reloads.size(), 1);
        // The same folders again, in other letter case: no reload.
        bar->SetFolders({path(QStringLiteral("Plug-ins")).toUpper(), path(QStringLiteral("own/"))});
        QCOMPARE(reloads.size(), 1);
        QCOMPARE(bar->Buttons().size(), 3);
        // Going down to the own folder alone does reload, leaving only its one button.
        bar->SetFolder(path(QStringLiteral("own")));
        QCOMPARE(reloads.size(), 2);
        QCOMPARE(bar->Buttons().size(), 1);
    }

    void runIdentifierLivesForOneClick() {
        // Each button gets a run identifier when it loads. A click swaps in a new one, and the
        // clicked menu entry's file takes the place of the plug-in's own Exec until the click
        // finishes.
        plugin(QStringLiteral("One"),
               "[General]\nModuleType=Script\nExec=main.js\n[MenuItems]\nItemCounts=1\n"
               "FileName1=entry.js\nCaption1=Entry\n",
               {QStringLiteral("main.js"), QStringLiteral("entry.js")});
        QToolBar band;
        auto *bar = new TkrPluginBar(&band);
        bar->SetFolder(path(QStringLiteral("Plug-ins")));
        TPluginButton *button = bar->Buttons().value(0);
        QVERIFY(button);
        const QString created = button->Info().runId;
        QVERIFY(bar->FindButtonByRunId(created) == button);
        QString during;
        QString execDuring;
        std::function<void()> finish;
        // The handler keeps the finished callback without calling it, so the click stays open
        // until the test calls finish().
        bar->OnPluginButtonClick = [&](TkrPluginBar &, TPluginButton &clicked, std::function<void()> finished) {
            during = clicked.Info().runId;
            execDuring = clicked.Info().exec;
            finish = std::move(finished);
        };
        button->menu()->actions().first()->trigger();
        QVERIFY(during != created);
        QCOMPARE(execDuring, QStringLiteral("entry.js"));
        QVERIFY(bar->ClickingButton() == button);
        QVERIFY(bar->FindButtonByRunId(during) == button);
        QVERIFY(!bar->FindButtonByRunId(created));
        finish();
        // After the click its identifier is dead, and the plug-in's own file is back.
        QVERIFY(!bar->ClickingButton());
        QVERIFY(!bar->FindButtonByRunId(during));
        QVERIFY(button->Info().runId != during);
        QCOMPARE(button->Info().exec, QStringLiteral("main.js"));
        // A late finish of an old click ends nothing of a new one; a reload ends the click.
        const std::function<void()> firstFinish = finish;
        button->trigger();
        const QString second = button->Info().runId;
        QCOMPARE(execDuring, QStringLiteral("main.js"));
        // Calling the first click's callback late must leave the second click's identifier
        // working.
        firstFinish();
        QVERIFY(bar->FindButtonByRunId(second) == button);
        // A reload ends the open click, so its identifier no longer finds the button.
        bar->Reload();
        QVERIFY(!bar->FindButtonByRunId(second));
        // Short texts match nothing, whatever a button holds.
        QVERIFY(!bar->FindButtonByRunId(QStringLiteral("ID_")));
        QVERIFY(!bar->FindButtonByRunId(QString()));
    }

    void iconAndHotIcon() {
        // The pictures are saved after plugin() runs, because plugin() would have filled the
        // listed files with "x". The Normal mode is expected to show Icon and the Active mode to
        // show HotIcon.
        const QString folder = plugin(QStringLiteral("Pictures"), "[General]\nButtonText=P\nIcon=red.png\nHotIcon=blue.png\n");
        for (const auto &[name, color] : {std::pair{"red.png", Qt::red}, std::pair{"blue.png", Qt::blue}}) {
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(color);
            QVERIFY(image.save(folder + u'/' + QLatin1String(name)));
        }
        QToolBar band;
        auto *bar = new TkrPluginBar(&band);
        bar->SetFolder(path(QStringLiteral("Plug-ins")));
        const QIcon icon = bar->Buttons().value(0)->icon();
        QCOMPARE(icon.pixmap(16, QIcon::Normal).toImage().pixel(8, 8), QColor(Qt::red).rgb());
        QCOMPARE(icon.pixmap(16, QIcon::Active).toImage().pixel(8, 8), QColor(Qt::blue).rgb());
    }

    void componentThatCannotLoadIsDisabled() {
        // A COM plug-in whose availability comes from the ComponentAvailable hook.
        plugin(QStringLiteral("Com"), "[General]\nModuleType=COM\nExec=lib.so\nClsidExtension={1}\n", {QStringLiteral("lib.so")});
        QToolBar band;
        auto *bar = new TkrPluginBar(&band);
        int checks = 0;
        // The counter makes the hook say no on its first call, made while loading, and yes on the
        // second, made by Click. So the button starts disabled and is checked again when clicked.
        bar->ComponentAvailable = [&](const TPluginInfo &) { return ++checks > 1; };
        bool clicked = false;
        // The handler finishes at once, so the click does not stay open.
        bar->OnPluginButtonClick = [&](TkrPluginBar &, TPluginButton &, std::function<void()> finished) {
            clicked = true;
            finished();
        };
        bar->SetFolder(path(QStringLiteral("Plug-ins")));
        TPluginButton *button = bar->Buttons().value(0);
        QVERIFY(button && !button->isEnabled());
        // The click looks again: a component that became available runs.
        bar->Click(button);
        QVERIFY(button->isEnabled());
        QVERIFY(clicked);
    }
};

// The test main comes from the shared TestEnvironment support code.
ONDREL_TEST_MAIN(PluginDescriptionTest)

#include "tst_plugin_description.moc"
