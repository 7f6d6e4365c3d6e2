// Language files without windows: the reading rules, the "Info" values, the message table's
// built-in texts and their replacement, the language folder's listing, the locale preselection,
// and the shipped files against the built-in table.

#include "i18n/BuiltInTexts.h"
#include "i18n/LanguageFile.h"
#include "i18n/Languages.h"
#include "i18n/Messages.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace ondrel;

namespace {

// Default passed to value() in these tests, so a failed lookup returns this marker instead of an
// empty string; that keeps "name absent" apart from "name present with an empty value", as the
// "empty value" and "a line without = has an empty name" rows need.
const QString kNone = QStringLiteral("<none>");

// Truncates any earlier content. A failing QVERIFY or QCOMPARE here returns only from this helper,
// so the calling test records the failure but runs on, and its later checks fail as well.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The placeholders of a text: "%s" and Qt's numbered "%1".."%9".
QStringList placeholders(const QString &text) {
    // Each "%s" or "%" plus one digit is collected, duplicates kept, then sorted. As a result "%2
    // of %1" and "%1 of %2" both give ["%1", "%2"], so reordering placeholders in a translation
    // passes, while dropping one of two "%s" does not.
    QStringList found;
    for (const auto &match : QRegularExpression(QStringLiteral("%(s|\\d)")).globalMatch(text)) found << match.captured();
    found.sort();
    return found;
}

}  // namespace

// Every slot ending in _data feeds the slot of the same name without it, one row at a time,
// through QFETCH.
class LanguageFileTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls cleanup after every test function. Installing nullptr here means a message
    // table installed during one test never reaches Msg() in the next.
    void cleanup() { InstallMessageTable(nullptr); }

    // Each row gives the raw file bytes, the section and name to look up, and the value expected
    // back; kNone means the lookup must find nothing.
    void readingRules_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        // Shared prefix so most rows start inside a [Consts] section.
        const QByteArray consts = "[Consts]\n";
        QTest::newRow("plain") << consts + "CKR_BtnOk=Fine"
                               << "Consts"
                               << "CKR_BtnOk"
                               << "Fine";
        QTest::newRow("names and sections ignore case") << consts + "CKR_BtnOk=Fine"
                                                        << "CONSTS"
                                                        << "ckr_btnok"
                                                        << "Fine";
        // "A" matches "a" because names ignore case, yet the first of the three lines wins and the
        // result is "1".
        QTest::newRow("first match wins") << consts + "a=1\nA=2\na=3"
                                          << "Consts"
                                          << "a"
                                          << "1";
        // "[consts]" is the same section as "[Consts]" apart from case. Since "b", which stands
        // only under the second header, is expected to be absent, a repeated section is not read
        // at all.
        QTest::newRow("first section of a name wins") << consts + "a=1\n[consts]\na=2\nb=3"
                                                      << "Consts"
                                                      << "b" << kNone;
        QTest::newRow("comment line") << consts + ";a=1\na=2"
                                      << "Consts"
                                      << "a"
                                      << "2";
        // Only a ';' in the very first column starts a comment. " ;a=1" is an ordinary line whose
        // name " ;a" keeps its leading blank.
        QTest::newRow("comment only at the start") << consts + " ;a=1"
                                                   << "Consts"
                                                   << " ;a"
                                                   << "1";
        // Values are taken as written, with no trimming at either end.
        QTest::newRow("value blanks kept") << consts + "a=  two blanks  "
                                           << "Consts"
                                           << "a"
                                           << "  two blanks  ";
        // Names are not trimmed either: "CKR_BtnOk =x" defines "CKR_BtnOk " with a trailing blank.
        // The plain name misses here, and the next row finds it only with the blank.
        QTest::newRow("a blank before = is part of the name") << consts + "CKR_BtnOk =x"
                                                              << "Consts"
                                                              << "CKR_BtnOk" << kNone;
        QTest::newRow("the name with its blank") << consts + "CKR_BtnOk =x"
                                                 << "Consts"
                                                 << "CKR_BtnOk "
                                                 << "x";
        // Only the first '=' splits a line, so later ones belong to the value.
        QTest::newRow("everything after the first =") << consts + "a=b=c"
                                                      << "Consts"
                                                      << "a"
                                                      << "b=c";
        QTest::newRow("empty value") << consts + "a="
                                     << "Consts"
                                     << "a"
                                     << "";
        // Blanks inside the brackets are part of the section name; the next row shows that the
        // trimmed form does not match.
        QTest::newRow("section with blanks") << QByteArray("[ Frm Main ]\nx=1") << " Frm Main "
                                             << "x"
                                             << "1";
        QTest::newRow("section blanks are not trimmed") << QByteArray("[ Frm Main ]\nx=1") << "Frm Main"
                                                        << "x" << kNone;
        // A line with no '=' still counts as an entry, with an empty name and an empty value. That
        // is why this row expects "" and not kNone.
        QTest::newRow("a line without = has an empty name") << consts + "no equals"
                                                            << "Consts"
                                                            << ""
                                                            << "";
        // Lines before the first header belong to no section, so "a" is not found under [Consts].
        QTest::newRow("lines before the first section") << QByteArray("a=1\n[Consts]\nb=2") << "Consts"
                                                        << "a" << kNone;
        QTest::newRow("a blank line ends nothing") << consts + "\n\na=1"
                                                   << "Consts"
                                                   << "a"
                                                   << "1";
        // A lone carriage return ends a line just as a line feed does.
        QTest::newRow("carriage returns") << QByteArray("[Consts]\ra=1\rb=2") << "Consts"
                                          << "b"
                                          << "2";
        // With CR LF endings "a" must read "1", not "1\r", so the carriage return is dropped and
        // never reaches the value.
        QTest::newRow("CR LF") << QByteArray("[Consts]\r\na=1\r\nb=2\r\n") << "Consts"
                               << "a"
                               << "1";
        // A header must start in the first column. " [B]" is read as a name inside [A], so x stays
        // in [A].
        QTest::newRow("an indented section line is a name") << QByteArray("[A]\n [B]\nx=1") << "A"
                                                            << "x"
                                                            << "1";
        QTest::newRow("missing section") << consts + "a=1"
                                         << "Other"
                                         << "a" << kNone;
        // The byte-order mark is skipped. Otherwise the first line would not begin with '[' and
        // [Consts] would never be opened.
        QTest::newRow("a byte-order mark") << QByteArray("\xEF\xBB\xBF[Consts]\na=1") << "Consts"
                                           << "a"
                                           << "1";
    }
    // parse works on bytes in memory, so these rules are checked without any file on disk.
    void readingRules() {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QCOMPARE(LanguageFile::parse(file).value(section, name, kNone), value);
    }

    // names() gives the section's names in file order with their letter case as written. The
    // duplicate "b" and the empty name from "no equals" are included, and the section lookup
    // ignores case ("w" finds [W]).
    void namesKeepFileOrderAndLetterCase() {
        const LanguageFile file = LanguageFile::parse("[W]\nb=1\nA=2\nno equals\nb=3\n");
        QCOMPARE(file.names(QStringLiteral("w")), (QStringList{"b", "A", "", "b"}));
    }

    // An absent file, a directory and an empty path all give an empty result rather than an error:
    // no sections, and every lookup returns the caller's default.
    void aMissingOrUnreadableFileReadsEmpty() {
        QTemporaryDir dir;
        for (const QString &path : {dir.filePath(QStringLiteral("absent.ini")), dir.path(), QString()}) {
            const LanguageFile file = LanguageFile::load(path);
            QVERIFY(file.sectionNames().isEmpty());
            QCOMPARE(file.value(QStringLiteral("Consts"), QStringLiteral("CKR_BtnOk"), kNone), kNone);
        }
    }

    // UTF-8 on this platform: a bad byte becomes a replacement character, the rest reads on.
    // A line or a line count beyond the bounds refuses the whole file, which then reads empty.
    void filesBeyondTheBoundsAreRefused_data() {
        // Each row gives the bytes to parse and whether the parser must refuse them.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("refused");
        // "name=" is 5 bytes, so with a limit of L the line is 5 + (L - 5) = L bytes, exactly at
        // the limit. Appending "y" in the next row makes it L + 1.
        const QByteArray lineAtLimit = "name=" + QByteArray(LanguageFile::kMaxLineLength - 5, 'x');
        QTest::newRow("one line of 3.9 MB") << QByteArray(3900000, 'x') << true;
        QTest::newRow("a section name of 3.9 MB") << ("[W]\nname=v\n[" + QByteArray(3900000, 'x') + "]") << true;
        QTest::newRow("a line one past the limit") << ("[W]\n" + lineAtLimit + "y") << true;
        // This row must be accepted, so the trailing "\r\n" does not count toward the line length.
        QTest::newRow("a line at the limit") << ("[W]\n" + lineAtLimit + "\r\n") << false;
        // This row has one data line more than "the most lines" below. The line bound therefore
        // falls exactly between these two rows.
        QTest::newRow("too many lines") << ("[W]\n" + QByteArray("a=b\n").repeated(LanguageFile::kMaxLines)) << true;
        // Every line here is empty, yet the count alone is enough for refusal.
        QTest::newRow("line breaks only") << QByteArray(3900000, '\n') << true;
        QTest::newRow("the most lines") << ("[W]\n" + QByteArray("a=b\n").repeated(LanguageFile::kMaxLines - 1)) << false;
    }
    void filesBeyondTheBoundsAreRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, refused);
        const LanguageFile file = LanguageFile::parse(bytes);
        // A non-empty refusal() marks a refused file. The next check shows that such a file keeps
        // nothing, so even [W] is gone.
        QCOMPARE(!file.refusal().isEmpty(), refused);
        QCOMPARE(file.hasSection(QStringLiteral("W")), !refused);
    }

    void filesNotInUtf8AreReadInTheirLanguagesCodePage_data() {
        // Each row gives the "Info" lines, the caption bytes as stored in the file, and the text
        // the caption must decode to.
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QByteArray>("caption");  // as the file holds it
        QTest::addColumn<QString>("expected");
        QTest::newRow("German, Western") << QByteArray("PrimaryLanguageID=7\nSublanguageID=1") << QByteArray("&K\xe4se \xd6l")
                                         << QStringLiteral("&Käse Öl");
        QTest::newRow("Russian, Cyrillic") << QByteArray("PrimaryLanguageID=25\nSublanguageID=1")
                                           << QByteArray("\xd4\xe0\xe9\xeb") << QStringLiteral("Файл");
        QTest::newRow("Polish, Central European")
            << QByteArray("PrimaryLanguageID=21") << QByteArray("Zamkni\xea \xb3\xb9") << QStringLiteral("Zamknię łą");
        QTest::newRow("Greek") << QByteArray("PrimaryLanguageID=8") << QByteArray("\xc1\xf1\xf7\xe5\xdf\xef")
                               << QStringLiteral("Αρχείο");
        QTest::newRow("Japanese, Shift JIS")
            << QByteArray("PrimaryLanguageID=17") << QByteArray("\x83\x74\x83\x40\x83\x43\x83\x8b") << QStringLiteral("ファイル");
        QTest::newRow("Chinese simplified, GBK")
            << QByteArray("PrimaryLanguageID=4\nSublanguageID=2") << QByteArray("\xce\xc4\xbc\xfe") << QStringLiteral("文件");
        // The "$" hexadecimal form is accepted for PrimaryLanguageID as well as for plain Info
        // values.
        QTest::newRow("Chinese traditional, Big5")
            << QByteArray("PrimaryLanguageID=$4\nSublanguageID=1") << QByteArray("\xc0\xc9\xae\xd7") << QStringLiteral("檔案");
        // With no language identifiers in the file, the Western code page is the fallback.
        QTest::newRow("no language named: Western")
            << QByteArray("Language=x") << QByteArray("Caf\xe9") << QStringLiteral("Café");
        // Bytes that are valid UTF-8 are expected to read as UTF-8, even when the named language
        // has another code page.
        QTest::newRow("UTF-8 stays UTF-8") << QByteArray("PrimaryLanguageID=25") << QByteArray("K\xc3\xa4se \xd0\xa4")
                                           << QStringLiteral("Käse Ф");
    }
    void filesNotInUtf8AreReadInTheirLanguagesCodePage() {
        QFETCH(QByteArray, info);
        QFETCH(QByteArray, caption);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("language.ini"));
        // The "Info" section may stand after the texts, as it does in some files.
        writeFile(path, "[FrmMain]\r\nactFile_Exit=" + caption + "\r\n[Info]\r\n" + info + "\r\n");
        // load is used, not parse, so the code page is chosen on the file-reading path.
        const LanguageFile file = LanguageFile::load(path);
        QCOMPARE(file.value(QStringLiteral("FrmMain"), QStringLiteral("actFile_Exit")), expected);
    }

    // Each row gives an "Info" line, the string infoValue must return, and the number infoNumber
    // must return; -1 stands for absent or not a number.
    void infoValuesAsTheProfileReaderGivesThem_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("number");
        QTest::newRow("plain") << QByteArray("Language=Deutsch") << "Deutsch" << -1;
        QTest::newRow("quotes dropped") << QByteArray("Language=\"Deutsch\"") << "Deutsch" << -1;
        // Only one outer pair of matching quotes is removed, so the inner pair stays.
        QTest::newRow("one pair only") << QByteArray("Language=\"\"x\"\"") << "\"x\"" << -1;
        QTest::newRow("single quotes") << QByteArray("Language='Deutsch'") << "Deutsch" << -1;
        QTest::newRow("unmatched quote kept") << QByteArray("Language=\"Deutsch") << "\"Deutsch" << -1;
        // Unlike value(), Info lookups trim blanks around both the name and the value.
        QTest::newRow("blanks around") << QByteArray("  Language  =  Deutsch  ") << "Deutsch" << -1;
        QTest::newRow("number") << QByteArray("Language=7") << "7" << 7;
        // "0x0C" is 12 and "$19" is 25. The string itself is still returned unchanged by
        // infoValue.
        QTest::newRow("hexadecimal") << QByteArray("Language=0x0C") << "0x0C" << 12;
        QTest::newRow("Pascal hexadecimal") << QByteArray("Language=$19") << "$19" << 25;
        QTest::newRow("not a number") << QByteArray("Language=seven") << "seven" << -1;
        QTest::newRow("absent") << QByteArray("Other=1") << "" << -1;
        QTest::newRow("first match wins") << QByteArray("language=first\nLanguage=second") << "first" << -1;
        // 3000 characters come back as 2047, matching a 2048-character buffer with one place kept
        // for its terminator.
        QTest::newRow("buffer of 2048") << QByteArray("Language=") + QByteArray(3000, 'x') << QString(2047, u'x') << -1;
    }
    void infoValuesAsTheProfileReaderGivesThem() {
        QFETCH(QByteArray, line);
        QFETCH(QString, value);
        QFETCH(int, number);
        // A "Language" line stands before any section and another in [Other], while the header is
        // written "[ info ]". Every row therefore checks that the Info section is found despite
        // blanks and case, and that the other two lines are never used.
        const LanguageFile file = LanguageFile::parse("Language=before\n[ info ]\n" + line + "\n[Other]\nLanguage=x");
        QCOMPARE(file.infoValue(QStringLiteral("Language")), value.isEmpty() ? QString() : value);
        QCOMPARE(file.infoNumber(QStringLiteral("Language")), number);
    }

    // The message table: the 64 keys of the program's table first, in their order, with their
    // exact texts; the program's own keys follow.
    void builtInMessageTable() {
        // The first 64 keys of the program's table, in the order the table must keep.
        const QList<QByteArray> expected = {"CKR_OpenAllLinks",
                                            "CKR_EmptyMenuCaption",
                                            "CKR_SelectAll",
                                            "CKR_DeSelectAll",
                                            "CKR_InvertSelection",
                                            "CKR_CopyToClipboard",
                                            "CKR_CopyURLToClipboard",
                                            "CKR_CopyTitleToClipboard",
                                            "CKR_RemoveAvailableOfflineURLs",
                                            "CKR_RemoveUnavailableOfflineURLs",
                                            "CKR_ClearSearchResult",
                                            "CKR_EditWith",
                                            "CKR_BtnOk",
                                            "CKR_BtnCancel",
                                            "CKR_BtnYes",
                                            "CKR_BtnNo",
                                            "CKR_DontAsk",
                                            "CKR_AddTo",
                                            "CKR_RemoveFrom",
                                            "CKR_Rename",
                                            "CKR_NewName",
                                            "CKR_KeyWord",
                                            "CKR_QickSaveImgMsg",
                                            "CKR_PleaseSelSaveAllDir",
                                            "CKR_PleaseSelQuickSavePath",
                                            "CKR_QuickSaveMsg",
                                            "CKR_QuickSavePathError",
                                            "CKR_GotoPage",
                                            "CKR_PagCountText",
                                            "CKR_PageNumber",
                                            "CKR_LoadingDoc",
                                            "CKR_CloseLockPage",
                                            "CKR_CloseAllPageButLocked",
                                            "CKR_CloseAllButCurrent",
                                            "CKR_CloseAllSelectedPage",
                                            "CKR_CloseAllPageMsg",
                                            "CKR_ApplicationCloseMsg",
                                            "CKR_CancelDownloadMsg",
                                            "CKR_SearchNoResult",
                                            "CKR_ClearUndoList",
                                            "CKR_UrlMustInclude",
                                            "CKR_TooManyURLs",
                                            "CKR_AllowPopup",
                                            "CKR_CloseFilterConfirm",
                                            "CKR_GroupHasChanged",
                                            "CKR_ClearUrlHistory",
                                            "CKR_ClearedUrlHistory",
                                            "CKR_ClearCacheFile",
                                            "CKR_ClearedCacheFile",
                                            "CKR_ClearCookies",
                                            "CKR_ClearedCookies",
                                            "CKR_ClearAllHistory",
                                            "CKR_ClearedAllHistory",
                                            "CKR_PrivacyRequiresIE6",
                                            "CKR_RequireIEVersion",
                                            "CKR_ContentFilterDescription",
                                            "CKR_ContentFilterAdd",
                                            "CKR_AddtoContentFilter",
                                            "CKR_Restart",
                                            "CKR_AutoRefresh_Title",
                                            "CKR_AutoRefresh_Seconds",
                                            "CKR_NotCurrentlyDefaultBrowser",
                                            "CKR_AlwaysCheckDefaultBrowser",
                                            "CKR_RestoreLastSession"};
        // Checks the count of the literal itself, so a lost or doubled line in the list fails here
        // rather than as a confusing list mismatch.
        QCOMPARE(expected.size(), 64);
        // mid(0, 64) compares only the leading keys, leaving the program's own keys after them
        // free to change.
        QCOMPARE(MessageTable::builtInKeys().mid(0, 64), expected);
        // Texts must match exactly, including leading and trailing blanks and the missing space
        // before the quote.
        QCOMPARE(Msg("CKR_UrlMustInclude"), QStringLiteral("  URL must include\"%s\".   "));
        QCOMPARE(Msg("CKR_QickSaveImgMsg"), QStringLiteral("Image has been saved to "));
        QCOMPARE(Msg("CKR_EmptyMenuCaption"), QStringLiteral("( Empty )"));
        QCOMPARE(Msg("CKR_BtnOk"), QStringLiteral("Ok"));
        QCOMPARE(Msg("CKR_ContentFilterDescription"),
                 QStringLiteral("You can specify which URLs (or a part of a URL, e.g. adding \"*/ad/*\" to the list will block "
                                "all the URLs which contain \"/ad/\") will be blocked. Do not add \"http://\" leading."));
        // BuiltInText reaches built-in texts outside [Consts] by section and name.
        QCOMPARE(BuiltInText(QStringLiteral("FrmOpenLink"), QStringLiteral("memInfo")),
                 QStringLiteral("Type the internet address of a document or folder, and %s will open it for you."));
    }

    void loadingMessagesReplacesOnlyWhatTheFileHas() {
        // A private table is used, so loading here does not touch the installed one.
        MessageTable table;
        // Sets a text before loading, as an earlier language would have, to show that names absent
        // from the file leave the current text alone.
        table.setText("CKR_BtnNo", QStringLiteral("Non"));  // a language applied earlier
        // Counts the table's change notifications during the single LoadMessageTexts call.
        QSignalSpy changed(&table, &MessageTable::changed);
        // The file holds an exact key, a lower-case key, a key with a trailing blank, an unknown
        // key, and "CKR_BtnNo" under a section other than [Consts]. Only [Consts] entries are
        // applied.
        LoadMessageTexts(LanguageFile::parse("[Consts]\nCKR_BtnOk=D'accord\nckr_btncancel=Annuler\nCKR_BtnYes =Oui\n"
                                             "CKR_NotAKey=x\n[Other]\nCKR_BtnNo=Nein"),
                         table);
        QCOMPARE(table.text("CKR_BtnOk"), QStringLiteral("D'accord"));
        QCOMPARE(table.text("CKR_BtnCancel"), QStringLiteral("Annuler"));  // keys ignore case
        QCOMPARE(table.text("CKR_BtnYes"), QStringLiteral("Yes"));         // "CKR_BtnYes " is another name
        QCOMPARE(table.text("CKR_BtnNo"), QStringLiteral("Non"));          // kept as it is now
        // The unknown key is not added. text() of a key the table lacks returns the key itself.
        QCOMPARE(table.text("CKR_NotAKey"), QStringLiteral("CKR_NotAKey"));
        QCOMPARE(changed.count(), 1);  // one announcement for the whole file
    }

    void listingTheLanguageFolder() {
        QTemporaryDir dir;
        // Each file holds only an [Info] header; the listing is decided by names alone.
        for (const char *name : {"zulu.ini", "French.ini", "English.INI", "notes.txt", "german.ini"})
            writeFile(dir.filePath(QLatin1String(name)), "[Info]\n");
        // A directory whose name ends in ".ini" must not be listed.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.ini")));
        QStringList names;
        for (const QString &path : ListLanguageFiles(dir.path())) {
            QVERIFY(QFileInfo(path).isAbsolute());
            names << QFileInfo(path).fileName();
        }
        // ".ini" matches in any letter case, while notes.txt and the directory are left out.
        QCOMPARE(names, (QStringList{"English.INI", "French.ini", "german.ini", "zulu.ini"}));
        // A folder that does not exist gives an empty list, not an error.
        QVERIFY(ListLanguageFiles(dir.filePath(QStringLiteral("absent"))).isEmpty());
        // The file name is compared without regard to case, and any name that merely contains
        // "english.ini" does not count.
        QVERIFY(IsBuiltInLanguageFile(QStringLiteral("/x/ENGLISH.ini")));
        QVERIFY(!IsBuiltInLanguageFile(QStringLiteral("/x/english.ini.bak")));
    }

    // The display name is the Info "Language" value when there is one, otherwise the file's base
    // name without ".ini".
    void displayNames() {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("german.ini")), "[Info]\nLanguage=Deutsch\n");
        writeFile(dir.filePath(QStringLiteral("plain.ini")), "[Consts]\nCKR_BtnOk=OK\n");
        QCOMPARE(LanguageDisplayName(dir.filePath(QStringLiteral("german.ini"))), QStringLiteral("Deutsch"));
        QCOMPARE(LanguageDisplayName(dir.filePath(QStringLiteral("plain.ini"))), QStringLiteral("plain"));
    }

    void stripCaption_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("stripped");
        // StripCaption removes the '&' marker, a trailing "...", and a trailing "(&X)" note.
        QTest::newRow("accelerator") << "&Search"
                                     << "Search";
        QTest::newRow("ellipsis") << "&Customize..."
                                  << "Customize";
        QTest::newRow("accelerator note") << "搜索(&S)"
                                          << "搜索";
        QTest::newRow("note with ellipsis") << "打开(&O)..."
                                            << "打开";
        // When a parenthesis already stands before the note, the note stays and only its '&' is
        // removed.
        QTest::newRow("a note after a parenthesis is kept") << "Undo (x) (&Z)"
                                                            << "Undo (x) (Z)";
        QTest::newRow("plain") << "Address Bar"
                               << "Address Bar";
    }
    void stripCaption() {
        QFETCH(QString, caption);
        QFETCH(QString, stripped);
        QCOMPARE(StripCaption(caption), stripped);
    }

    void sidePanelPage() {
        QTemporaryDir dir;
        // A fixed address is returned whenever no local page applies.
        const QString vendor = QStringLiteral("https://search.example/side.php");
        writeFile(dir.filePath(QStringLiteral("german.ini")), "[Info]\nSearchHtmlFile=deutsch.htm\n");
        writeFile(dir.filePath(QStringLiteral("other.ini")), "[Info]\nSearchHtmlFile=gone.htm\n");
        writeFile(dir.filePath(QStringLiteral("none.ini")), "[Info]\n");
        writeFile(dir.filePath(QStringLiteral("deutsch.htm")), "<p>");
        // The expected paths join the folder and the file name by plain concatenation, so the
        // folder is passed with its trailing slash.
        const QString folder = dir.path() + u'/';
        QCOMPARE(SidePanelPageForLanguage(folder + QStringLiteral("german.ini"), folder, vendor),
                 folder + QStringLiteral("deutsch.htm"));
        // other.ini names a page that does not exist in the folder, so the fixed address is
        // returned.
        QCOMPARE(SidePanelPageForLanguage(folder + QStringLiteral("other.ini"), folder, vendor), vendor);
        QCOMPARE(SidePanelPageForLanguage(folder + QStringLiteral("none.ini"), folder, vendor), vendor);
        // english.htm is created only now, so the none.ini call before this one still gets the
        // fixed address. The same call after it gets the English page.
        writeFile(dir.filePath(QStringLiteral("english.htm")), "<p>");
        QCOMPARE(SidePanelPageForLanguage(folder + QStringLiteral("none.ini"), folder, vendor),
                 folder + QStringLiteral("english.htm"));
        // An empty language path also falls back to english.htm when it exists.
        QCOMPARE(SidePanelPageForLanguage(QString(), folder, vendor), folder + QStringLiteral("english.htm"));
    }

    void localeIdentifiers_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<uint>("id");
        // LocaleIdFor ignores the encoding after '.' and a modifier after '@', accepts '-' like
        // '_', gives a bare language its default region's identifier, and returns 0 for "C",
        // unknown and empty names.
        QTest::newRow("German (Austria)") << "de_AT.UTF-8" << 0x0C07u;
        QTest::newRow("German (Germany)") << "de_DE" << 0x0407u;
        QTest::newRow("modifier") << "de_DE.UTF-8@euro" << 0x0407u;
        QTest::newRow("Brazilian Portuguese") << "pt_BR.UTF-8" << 0x0416u;
        QTest::newRow("Portuguese") << "pt_PT" << 0x0816u;
        QTest::newRow("Simplified Chinese") << "zh_CN.UTF-8" << 0x0804u;
        QTest::newRow("Traditional Chinese") << "zh_TW" << 0x0404u;
        QTest::newRow("Japanese") << "ja_JP.UTF-8" << 0x0411u;
        QTest::newRow("Spanish (Spain)") << "es_ES" << 0x0C0Au;
        QTest::newRow("Spanish (Mexico)") << "es_MX" << 0x080Au;
        QTest::newRow("language only") << "fr" << 0x040Cu;
        QTest::newRow("written with a hyphen") << "ru-RU" << 0x0419u;
        QTest::newRow("C") << "C" << 0u;
        QTest::newRow("unknown") << "xx_YY" << 0u;
        QTest::newRow("empty") << "" << 0u;
    }
    void localeIdentifiers() {
        QFETCH(QString, locale);
        QFETCH(uint, id);
        QCOMPARE(LocaleIdFor(locale), quint32(id));
    }

    void localeFromTheEnvironment() {
        // Each call sets all four variables, so nothing from an earlier call carries over. Order
        // of precedence as checked: LANGUAGE's first entry, then LC_ALL, LC_MESSAGES and LANG. A
        // "C" locale turns LANGUAGE off.
        const auto with = [](const char *all, const char *messages, const char *lang, const char *language) {
            qputenv("LC_ALL", all);
            qputenv("LC_MESSAGES", messages);
            qputenv("LANG", lang);
            qputenv("LANGUAGE", language);
            return LocaleIdFromEnvironment();
        };
        QCOMPARE(with("", "", "de_AT.UTF-8", ""), 0x0C07u);
        QCOMPARE(with("", "fr_FR.UTF-8", "de_AT.UTF-8", ""), 0x040Cu);
        QCOMPARE(with("ja_JP.UTF-8", "fr_FR.UTF-8", "de_AT.UTF-8", ""), 0x0411u);
        QCOMPARE(with("", "", "en_US.UTF-8", "pt_BR:en"), 0x0416u);  // the desktop's message languages first
        QCOMPARE(with("C", "", "", "de"), 0u);                       // C turns the message languages off
        QCOMPARE(with("", "", "", ""), 0u);
    }

    void preselection_data() {
        // Identifiers come as flat pairs; the loop below turns them into one LanguageIds per file.
        QTest::addColumn<QList<int>>("ids");  // primary, sub for each file in list order
        QTest::addColumn<uint>("locale");
        QTest::addColumn<int>("row");
        // As the rows use them, 0x0C07 splits into primary 0x0C07 & 0x3FF = 7 and sub 0x0C07 >> 10
        // = 3. That is a primary match with german (7, 1) at row 1, but not an exact one.
        const QList<int> shipped{9, 1, 7, 1, 12, 1};  // english, german, french
        QTest::newRow("German (Austria) chooses German") << shipped << 0x0C07u << 1;
        QTest::newRow("an exact match") << shipped << 0x040Cu << 2;
        QTest::newRow("no match: the first row") << shipped << 0x0411u << 0;
        QTest::newRow("no locale") << shipped << 0u << 0;
        // With no exact match, the last file with the same primary language is chosen: (7, 3) at
        // row 2 rather than (7, 2).
        QTest::newRow("two primary matches: the later") << QList<int>{9, 1, 7, 2, 7, 3} << 0x0407u << 2;
        // An exact match beats primary matches, and of two exact matches the first wins.
        QTest::newRow("the first exact match") << QList<int>{7, 1, 7, 3, 7, 3} << 0x0C07u << 1;
        // The exact match at row 0 ends the walk, so the later primary match (7, 1) is never
        // chosen.
        QTest::newRow("an exact match stops the walk") << QList<int>{7, 3, 7, 1} << 0x0C07u << 0;
        // -1 identifiers never match, so the first row is taken.
        QTest::newRow("files without identifiers") << QList<int>{-1, -1, -1, -1} << 0x0407u << 0;
    }
    void preselection() {
        QFETCH(QList<int>, ids);
        QFETCH(uint, locale);
        QFETCH(int, row);
        QList<LanguageIds> languages;
        // i + 1 < size pairs the entries two by two; an odd trailing entry would be dropped.
        for (int i = 0; i + 1 < ids.size(); i += 2) languages.append({ids.at(i), ids.at(i + 1)});
        QCOMPARE(PreselectedLanguage(languages, locale), row);
    }

    void localeNamesOfLanguages_data() {
        QTest::addColumn<int>("primary");
        QTest::addColumn<int>("sub");
        QTest::addColumn<QString>("name");
        // A region is added only for some sub-languages: (7, 1) gives "de" but (7, 3) gives
        // "de_AT". An unknown sub-language gives the language alone, and absent identifiers give
        // an empty name.
        QTest::newRow("German") << 7 << 1 << "de";
        QTest::newRow("German (Austria)") << 7 << 3 << "de_AT";
        QTest::newRow("Spanish") << 10 << 3 << "es";
        QTest::newRow("Brazilian Portuguese") << 22 << 1 << "pt_BR";
        QTest::newRow("Simplified Chinese") << 4 << 2 << "zh_CN";
        QTest::newRow("Japanese") << 17 << 1 << "ja";
        QTest::newRow("unknown sub-language") << 12 << 9 << "fr";
        QTest::newRow("absent") << -1 << -1 << "";
    }
    void localeNamesOfLanguages() {
        QFETCH(int, primary);
        QFETCH(int, sub);
        QFETCH(QString, name);
        QCOMPARE(LocaleNameFor({primary, sub}), name);
    }

    // Qt's own texts (edit menus, standard dialogs) follow the language in effect.
    void qtOwnTextsFollowTheLanguage() {
        // ApplyQtTranslations returns the locale name it applied. The translate() check right
        // after it proves that Qt's own strings now follow German.
        QCOMPARE(ApplyQtTranslations(LanguageFile::parse("[Info]\nPrimaryLanguageID=7\nSublanguageID=1\n")),
                 QStringLiteral("de"));
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("&Kopieren"));
        // Switching back to English must take the German translations out again, since "&Copy" is
        // expected to be returned untranslated afterwards.
        QCOMPARE(ApplyQtTranslations(LanguageFile::parse("[Info]\nPrimaryLanguageID=9\nSublanguageID=1\n")),
                 QStringLiteral("en"));
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("&Copy"));
    }

    // Every shipped file holds every built-in name with the same placeholders, nothing the program
    // does not know, and its "Info" identifiers.
    void shippedFilesMatchTheBuiltInTable_data() {
        QTest::addColumn<QString>("path");
        // One row per file found in the languages folder.
        const QStringList files = ListLanguageFiles(QStringLiteral(ONDREL_LANGUAGES_DIR));
        // At least eight files are required, so a wrong folder cannot yield zero rows and a test
        // that passes with nothing checked.
        QVERIFY(files.size() >= 8);
        for (const QString &path : files) QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
    }
    void shippedFilesMatchTheBuiltInTable() {
        QFETCH(QString, path);
        // The built-in table is the reference: each of its names must appear in the file, and no
        // other names may.
        const LanguageFile &builtIn = BuiltInLanguage();
        const LanguageFile file = LanguageFile::load(path);
        QStringList missing, extra, placeholderMismatch;
        for (const QString &section : builtIn.sectionNames()) {
            // [Info] is skipped because its values differ for each language by design; its
            // required entries are checked separately below.
            if (section == u"Info") continue;
            const QStringList names = builtIn.names(section);
            for (const QString &name : names) {
                // else-if keeps a missing name from also being reported as a placeholder mismatch.
                if (!file.contains(section, name)) missing << section + u'/' + name;
                else if (placeholders(file.value(section, name)) != placeholders(builtIn.value(section, name)))
                    placeholderMismatch << section + u'/' + name;
            }
            // Names in known sections that the built-in table lacks.
            for (const QString &name : file.names(section))
                if (!builtIn.contains(section, name)) extra << section + u'/' + name;
        }
        // Whole sections the built-in table does not have are reported by header.
        for (const QString &section : file.sectionNames())
            if (!builtIn.hasSection(section)) extra << u'[' + section + u']';
        const QString name = QFileInfo(path).fileName();
        // All three lists are gathered before any check, so one failure message names every
        // problem in the file.
        QVERIFY2(missing.isEmpty(),
                 qPrintable(name + QStringLiteral(" lacks: ") + missing.join(QStringLiteral(", ")) +
                            QStringLiteral(" (scripts/missing-translations.py lists them with their English texts)")));
        QVERIFY2(placeholderMismatch.isEmpty(), qPrintable(name + QStringLiteral(" changes the placeholders of: ") +
                                                           placeholderMismatch.join(QStringLiteral(", "))));
        QVERIFY2(extra.isEmpty(),
                 qPrintable(name + QStringLiteral(" has names the program does not know: ") + extra.join(QStringLiteral(", "))));
        QVERIFY2(!file.infoValue(QStringLiteral("Language")).isEmpty(), qPrintable(name));
        // infoNumber gives -1 when the value is absent or not a number, so "> 0" catches both
        // cases as well as zero.
        QVERIFY2(file.infoNumber(QStringLiteral("PrimaryLanguageID")) > 0, qPrintable(name));
        QVERIFY2(file.infoNumber(QStringLiteral("SublanguageID")) > 0, qPrintable(name));
        // A value of blanks only would count as present for contains(), so this text is trimmed
        // before the check.
        QVERIFY2(!file.value(QStringLiteral("Consts"), QStringLiteral("CKR_UrlMustInclude")).trimmed().isEmpty(),
                 qPrintable(name));
    }

    // The shipped English file is the built-in table itself.
    void shippedEnglishIsTheBuiltInTable() {
        // Compares raw bytes between the file in the languages folder and the copy compiled into
        // the resources. Any difference, including line endings, fails.
        QFile shipped(QStringLiteral(ONDREL_LANGUAGES_DIR "/english.ini"));
        QFile builtIn(QStringLiteral(":/ondrel/i18n/english.ini"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QVERIFY(builtIn.open(QIODevice::ReadOnly));
        QCOMPARE(shipped.readAll(), builtIn.readAll());
    }
};

// Runs with a QCoreApplication and no GUI, which is all these tests need since they open no
// windows.
QTEST_GUILESS_MAIN(LanguageFileTest)
#include "tst_language_file.moc"
