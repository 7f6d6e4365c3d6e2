/*
 * Turns a plug-in folder's description file into a TPluginInfo, and supplies the helpers that the
 * bar and the plug-in runner use with it. Every value is read through profileValue, which strips
 * one pair of matching quotes and cuts the value to 2047 characters, so all fields follow the same
 * rules; numbers go through profileNumber. File references are kept inside the plug-in folder by
 * PathInside, and icons and menu entries whose files are not there are dropped. Further helpers
 * list and merge plug-in folders, make random run identifiers, take a script plug-in's code out of
 * its file and build a program plug-in's parameter text.
 */
#include "PluginDescription.h"

#include "platform/IniFile.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>

#include <array>

namespace ondrel {

namespace {

// The profile-string reader's rules: one pair of surrounding quotes goes, and a value fills
// at most a buffer of 2048 characters.
constexpr qsizetype kMaxValue = 2047;

// Quotes are stripped before the cut, so a quoted value of 2049 characters loses its quotes and
// then fits exactly. A lone quote character is kept because the size must be at least 2, and
// mismatched quotes such as "a' stay as they are.
QString profileValue(const IniFile &ini, const char *section, const QString &key) {
    QString value = ini.value(QLatin1String(section), key);
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.left(kMaxValue);
}

QString profileValue(const IniFile &ini, const char *section, const char *key) {
    return profileValue(ini, section, QLatin1String(key));
}

// Reads at most nine digits so the result always fits in an int. For example, "12abc" gives 12,
// "1234567890" gives 123456789, and "-5" or an empty value gives 0.
int profileNumber(const IniFile &ini, const char *section, const char *key) {
    // Leading digits count, as the profile reader's number does; anything else is 0.
    const QString text = profileValue(ini, section, key).trimmed();
    qsizetype digits = 0;
    while (digits < text.size() && digits < 9 && text.at(digits).isDigit()) ++digits;
    return digits ? text.left(digits).toInt() : 0;
}

// The module type is matched ignoring case. An unknown or empty type gives None, for which
// runPlugin only calls finished.
PluginKind kindOf(const QString &moduleType) {
    if (moduleType.compare(u"Script", Qt::CaseInsensitive) == 0) return PluginKind::Script;
    if (moduleType.compare(u"EXE", Qt::CaseInsensitive) == 0) return PluginKind::Program;
    if (moduleType.compare(u"COM", Qt::CaseInsensitive) == 0) return PluginKind::Component;
    return PluginKind::None;
}

// A file named with a drive's full path is taken by its name from the plug-in's folder.
QString fileToRun(QString value) {
    // Everything up to the last backslash is dropped, so "C:\Tools\run.exe" becomes "run.exe".
    // Values without a drive pass through unchanged and are checked later by PathInside.
    if (value.contains(u":\\")) value = value.mid(value.lastIndexOf(u'\\') + 1);
    return value;
}

// An icon reference: a path (relative to the folder unless it names a drive or is absolute),
// optionally followed by "," and a resource number. The path part, when the file is there.
QString iconPath(const QString &folder, const QString &reference) {
    QString file = reference;
    // A trailing ",n" with a whole number is dropped, so "icon.ico,2" gives "icon.ico". In
    // "a,b.ico" the comma is kept, since "b.ico" is no number. A comma at position 0 is never
    // taken as the separator.
    const qsizetype comma = file.lastIndexOf(u',');
    if (comma > 0) {
        bool number = false;
        file.mid(comma + 1).trimmed().toInt(&number);
        if (number) file = file.left(comma);
    }
    file = file.trimmed();
    // Unlike fileToRun, a drive-qualified icon reference is refused outright rather than looked up
    // by its name in the folder.
    if (file.isEmpty() || file.contains(u":\\")) return {};
    // Absolute icon paths are accepted as they are, while relative ones go through PathInside,
    // which rejects any path that leaves the folder.
    const QString path = QDir::isAbsolutePath(file) ? QDir::cleanPath(file) : PathInside(folder, file);
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

// Entries come from the MenuItems section when its ItemCounts is nonzero, and otherwise from the
// second section with its own count and caption keys. The count is capped at
// kMaxPluginMenuEntries, so a huge number cannot make the loop read thousands of keys.
void readMenu(const IniFile &ini, TPluginInfo &info) {
    const char *section = "MenuItems";
    const char *captionKey = "Caption";
    int count = profileNumber(ini, section, "ItemCounts");
    if (count == 0) {
        section = "MyIE2Buttons";
        captionKey = "Name";
        count = profileNumber(ini, section, "Count");
    }
    count = qMin(count, kMaxPluginMenuEntries);
    for (int n = 1; n <= count; ++n) {
        const QString number = QString::number(n);
        PluginMenuEntry entry;
        entry.caption = profileValue(ini, section, QLatin1String(captionKey) + number);
        // A caption starting with "-" makes a separator whatever its file is; the separator entry
        // holds no file or icon.
        if (entry.caption.startsWith(u'-')) {
            info.menu.append({true, QStringLiteral("-"), {}, {}});
            continue;
        }
        const QString file = profileValue(ini, section, QStringLiteral("FileName") + number);
        const QString path = PathInside(info.folder, file);
        // An entry whose file escapes the folder or is missing is skipped. The menu can then hold
        // fewer entries than the count, while the keys are still read by their own numbers.
        if (path.isEmpty() || !QFileInfo(path).isFile()) continue;
        entry.file = file;
        entry.icon = iconPath(info.folder, profileValue(ini, section, QStringLiteral("Icon") + number));
        info.menu.append(entry);
    }
}

}  // namespace

TPluginInfo PluginInfoFromBytes(const QByteArray &description, const QString &folder) {
    const IniFile ini = IniFile::parse(description);
    TPluginInfo info;
    // The folder is cleaned and given a trailing "/" so that info.folder plus a name forms a path.
    // folderName comes from the cleaned path without that "/", because the file name of "x/" would
    // be empty.
    info.folder = QDir::cleanPath(folder) + u'/';
    info.folderName = QFileInfo(QDir::cleanPath(folder)).fileName();
    info.descriptionPath = info.folder + QLatin1String(kPluginDescriptionFile);
    info.type = QStringLiteral("BUTTON");
    info.kind = kindOf(profileValue(ini, "General", "ModuleType"));
    info.buttonText = profileValue(ini, "General", "ButtonText");
    info.exec = profileValue(ini, "General", "Exec");
    // Exec wins over FileName, and the chosen value goes through fileToRun in either case.
    if (info.exec.isEmpty()) info.exec = profileValue(ini, "General", "FileName");
    info.exec = fileToRun(info.exec);
    info.toolTip = profileValue(ini, "General", "ToolTip");
    if (info.toolTip.isEmpty()) info.toolTip = profileValue(ini, "General", "Name");
    info.classId = profileValue(ini, "General", "ClsidExtension");
    if (info.classId.isEmpty()) info.classId = profileValue(ini, "General", "CLSID");
    info.icon = iconPath(info.folder, profileValue(ini, "General", "Icon"));
    // The hot icon is looked up only when the normal icon exists, and it falls back to that icon.
    // So hotIcon is empty exactly when icon is empty.
    if (!info.icon.isEmpty()) {
        info.hotIcon = iconPath(info.folder, profileValue(ini, "General", "HotIcon"));
        if (info.hotIcon.isEmpty()) info.hotIcon = info.icon;
    }
    readMenu(ini, info);
    return info;
}

TPluginInfo ReadPluginInfo(const QString &folder) {
    const QString path = QDir::cleanPath(folder) + u'/' + QLatin1String(kPluginDescriptionFile);
    const FileContents contents = ReadRegularFile(path, FileLimit::Profile);
    // When the read fails, empty bytes are parsed instead, so the folder still yields a button.
    return PluginInfoFromBytes(contents.ok() ? *contents.bytes : QByteArray(), folder);
}

QStringList PluginFolders(const QString &directory) {
    QStringList folders;
    const QDir dir(directory);
    // Hidden subfolders are included, and the names are sorted ignoring case.
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase))
        folders << dir.filePath(name);
    return folders;
}

QStringList MergedPluginFolders(const QStringList &directories) {
    QMap<QString, QString> byName;  // lower-case folder name -> folder
    for (const QString &directory : directories)
        for (const QString &folder : PluginFolders(directory)) byName.insert(QFileInfo(folder).fileName().toLower(), folder);
    return byName.values();
}

QString NewRunIdentifier() {
    std::array<quint32, 4> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QString id = QStringLiteral("ID_");
    // Each of the four words gives 8 upper-case hexadecimal digits, zero-padded. That makes 32
    // digits after "ID_", 35 characters in all.
    for (quint32 word : words) id += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0')).toUpper();
    return id;
}

QString PathInside(const QString &folder, const QString &relative) {
    QString path = relative;
    path.replace(u'\\', u'/');
    // Backslashes become slashes first, so both delimiters are handled. Any colon is refused,
    // which also rules out drive letters.
    if (path.isEmpty() || QDir::isAbsolutePath(path) || path.contains(u':')) return {};
    const QString clean = QDir::cleanPath(path);
    // After cleaning, a path that is the folder itself or climbs out of it is refused. "a/../../b"
    // cleans to "../b" and is rejected, while "a/../b" cleans to "b" and is kept.
    if (clean == u"." || clean == u".." || clean.startsWith(QLatin1String("../"))) return {};
    QString base = QDir::cleanPath(folder);
    return base + u'/' + clean;
}

// The language defaults to JavaScript and is taken from the first line that contains "<script"
// anywhere. The code is made of the lines that lie after the last line starting with "<script" and
// before the last line starting with "</script". The end marker is cut first, so the start marker
// is searched only above it. Text without either marker is used whole.
PluginScript PluginScriptFromText(const QString &text, const QString &runId) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(u'\r')) line.chop(1);
    PluginScript script{QStringLiteral("JavaScript"), {}};
    for (const QString &line : lines) {
        if (!line.contains(QLatin1String("<script"), Qt::CaseInsensitive)) continue;
        const qsizetype eq = line.indexOf(u'=');
        const QString rest = eq < 0 ? QString() : line.mid(eq + 1);
        // The first item of the rest, as comma text: commas and blanks separate, quotes group.
        QString item;
        qsizetype i = 0;
        while (i < rest.size() && (rest.at(i) == u' ' || rest.at(i) == u',' || rest.at(i) < u' ')) ++i;
        if (i < rest.size() && rest.at(i) == u'"') {
            for (++i; i < rest.size(); ++i) {
                if (rest.at(i) == u'"') {
                    // A doubled quote inside quotes stands for one quote, so "Java""Script" yields
                    // Java"Script.
                    if (i + 1 < rest.size() && rest.at(i + 1) == u'"') item += rest.at(++i);
                    else break;
                } else item += rest.at(i);
            }
            // Skips the closing quote, then appends characters up to a blank or a comma, so
            // "Java"Script yields JavaScript.
            ++i;
            while (i < rest.size() && rest.at(i) > u' ' && rest.at(i) != u',') item += rest.at(i++);
        } else {
            while (i < rest.size() && rest.at(i) > u' ' && rest.at(i) != u',') item += rest.at(i++);
        }
        // An empty item keeps JavaScript, and only the first line containing "<script" is ever
        // looked at.
        if (!item.isEmpty()) script.language = item;
        break;
    }
    // Removes ">" so that <script language=VBScript> yields VBScript rather than "VBScript>".
    script.language.remove(u'>');
    for (qsizetype n = lines.size() - 1; n >= 0; --n)
        if (lines.at(n).left(8).compare(u"</script", Qt::CaseInsensitive) == 0) {
            lines.erase(lines.begin() + n, lines.end());
            break;
        }
    for (qsizetype n = lines.size() - 1; n >= 0; --n)
        if (lines.at(n).left(7).compare(u"<script", Qt::CaseInsensitive) == 0) {
            lines.erase(lines.begin(), lines.begin() + n + 1);
            break;
        }
    script.code = lines.join(QLatin1Char('\n'));
    const QString quoted = u'"' + runId + u'"';
    // Both placeholders are replaced, ignoring case, by the run identifier in double quotes, so
    // the code receives a string literal. Calls that send it back are checked against the clicking
    // button by PluginsPart::privileged.
    script.code.replace(QLatin1String("[%Secure_Script_ID%]"), quoted, Qt::CaseInsensitive);
    script.code.replace(QLatin1String("%max_security_id"), quoted, Qt::CaseInsensitive);
    return script;
}

QString ProgramPluginParameters(quintptr windowHandle, const QString &pageAddress) {
    // For example, handle 0 and page "about:blank" give "-n=0 -u=about:blank " with a trailing
    // space. runPlugin passes this whole text as a single argument.
    return QStringLiteral("-n=") + QString::number(windowHandle) + QStringLiteral(" -u=") + pageAddress + u' ';
}

}  // namespace ondrel
