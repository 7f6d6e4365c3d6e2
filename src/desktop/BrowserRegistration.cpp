#include "BrowserRegistration.h"

#include "MimeAppsList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace ondrel {

namespace {

constexpr int kToolTimeoutMs = 10000;

QString dataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(1 << 20) : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(content);
    return file.commit();
}

// Writes the file when its content differs; true when it was written.
bool writeWhenChanged(const QString &path, const QByteArray &content) {
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == content) return false;
    return writeFile(path, content);
}

// Runs one of the desktop's tools and waits for it, so that what it changed is in place for
// the next step; its output, or nothing when it is missing, failed or did not end in time.
std::optional<QByteArray> runTool(const QString &name, const QStringList &arguments) {
    const QString tool = QStandardPaths::findExecutable(name);
    if (tool.isEmpty()) return std::nullopt;
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(tool, arguments);
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
    return process.readAllStandardOutput();
}

// One line of a desktop entry: no line breaks can end up in it.
QByteArray entryValue(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    return text.toUtf8();
}

// The program's path as the first argument of an Exec line: quoted when it holds a character
// the entry format reserves (xdg-settings finds an unquoted program only).
QByteArray quotedProgram(const QString &path) {
    static const QString reserved = QStringLiteral(" \t\n\r\"'\\><~|&;$*?#()`");
    if (std::none_of(path.begin(), path.end(), [](QChar c) { return reserved.contains(c); }))
        return entryValue(QString(path).replace(QLatin1Char('%'), QStringLiteral("%%")));
    QString quoted;
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += QLatin1Char('\\');
        quoted += c;
    }
    // The entry format escapes a backslash once more; a percent sign is doubled.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('%'), QStringLiteral("%%"));
    return entryValue(QLatin1Char('"') + quoted + QLatin1Char('"'));
}

// The desktop's choice for a type, as xdg-mime answers it (else as the user's list gives it).
QString defaultFor(const QString &type) {
    if (const auto answer = runTool(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type}))
        return QString::fromUtf8(*answer).trimmed();
    return MimeAppsList::Load(MimeAppsList::UserPath()).Defaults(type).value(0);
}

// The types xdg-settings claims besides those the entry names: they are given back too.
QStringList givenBackTypes() {
    return DesktopBrowserRegistration::ClaimedMimeTypes()
           << QStringLiteral("x-scheme-handler/about") << QStringLiteral("x-scheme-handler/unknown");
}

bool desktopEntryExists(const QString &name) {
    return !QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("applications/") + name).isEmpty();
}

}  // namespace

DesktopBrowserRegistration::DesktopBrowserRegistration(QString desktopFileName, QString programPath)
    : m_desktopFileName(std::move(desktopFileName)),
      m_programPath(programPath.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(programPath)) {}

QStringList DesktopBrowserRegistration::ClaimedMimeTypes() {
    return {QStringLiteral("text/html"),
            QStringLiteral("application/xhtml+xml"),
            QStringLiteral("x-scheme-handler/http"),
            QStringLiteral("x-scheme-handler/https"),
            QStringLiteral("application/x-mswinurl"),
            QStringLiteral("application/x-mimearchive"),
            GroupFileMimeType()};
}

QStringList DesktopBrowserRegistration::EntryMimeTypes() {
    // xdg-settings claims these for the browser too, and adds them to an entry that lacks them.
    return ClaimedMimeTypes() << QStringLiteral("x-scheme-handler/about") << QStringLiteral("x-scheme-handler/unknown");
}

QByteArray DesktopBrowserRegistration::GroupMimePackage() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" +
           GroupFileMimeType().toUtf8() +
           "\">\n"
           "    <comment>Ondrel group of pages</comment>\n"
           "    <sub-class-of type=\"application/xml\"/>\n"
           "    <glob pattern=\"*.krgrp\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

QString DesktopBrowserRegistration::DesktopEntryPath() const {
    return dataHome() + QStringLiteral("/applications/") + m_desktopFileName;
}

QString DesktopBrowserRegistration::MimePackagePath() { return dataHome() + QStringLiteral("/mime/packages/ondrel-group.xml"); }

QString DesktopBrowserRegistration::IconPath() { return dataHome() + QStringLiteral("/icons/hicolor/scalable/apps/ondrel.svg"); }

QString DesktopBrowserRegistration::PreviousDefaultsPath() {
    return dataHome() + QStringLiteral("/ondrel/previous-defaults.list");
}

bool DesktopBrowserRegistration::IsRegistered() const {
    if (QFile::exists(DesktopEntryPath())) {
        const QByteArray execLine = "\nExec=" + quotedProgram(m_programPath) + ' ';
        return readFile(DesktopEntryPath()).contains(execLine);
    }
    return IsInstalledEntry();
}

bool DesktopBrowserRegistration::IsInstalledEntry() const {
    const QString entry =
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("applications/") + m_desktopFileName);
    if (entry.isEmpty() || entry == DesktopEntryPath()) return false;
    // The installed entry's command is the program's name or path, without quotes.
    QString program;
    for (const QByteArray &line : readFile(entry).split('\n')) {
        if (!line.startsWith("Exec=")) continue;
        program = QString::fromUtf8(line.mid(5)).section(QLatin1Char(' '), 0, 0);
        break;
    }
    if (program.isEmpty() || program.contains(QLatin1Char('"'))) return false;
    if (!program.contains(QLatin1Char('/'))) program = QStandardPaths::findExecutable(program);
    const QString canonical = QFileInfo(program).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(m_programPath).canonicalFilePath();
}

bool DesktopBrowserRegistration::RegisterCapabilities(const QString &name, const QString &programPath,
                                                      const QString &description) {
    // An installed program has its entry, icon and type from its package: a copy in the user's
    // folders would hide the entry's translations.
    if (programPath == m_programPath && !QFile::exists(DesktopEntryPath()) && IsInstalledEntry()) return true;
    const QByteArray entry = "[Desktop Entry]\nType=Application\nName=" + entryValue(name) +
                             "\nGenericName=Web Browser\nComment=" + entryValue(description) +
                             "\nExec=" + quotedProgram(programPath) +
                             " %U\nIcon=ondrel\nTerminal=false\nStartupNotify=true\nCategories=Network;WebBrowser;\n"
                             "MimeType=" +
                             EntryMimeTypes().join(QLatin1Char(';')).toUtf8() + ";\n";
    writeWhenChanged(IconPath(), readFile(QStringLiteral(":/ondrel/ondrel.svg")));
    if (writeWhenChanged(MimePackagePath(), GroupMimePackage()))
        runTool(QStringLiteral("update-mime-database"), {dataHome() + QStringLiteral("/mime")});
    if (writeWhenChanged(DesktopEntryPath(), entry))
        runTool(QStringLiteral("update-desktop-database"), {QFileInfo(DesktopEntryPath()).absolutePath()});
    return readFile(DesktopEntryPath()) == entry;
}

void DesktopBrowserRegistration::RegisterGroupFileAssociation() {
    RegisterCapabilities(QStringLiteral("Ondrel"), m_programPath, ProgramDescription());
    // A choice the person made for group files stays.
    if (MimeAppsList::Load(MimeAppsList::UserPath()).Defaults(GroupFileMimeType()).isEmpty())
        runTool(QStringLiteral("xdg-mime"), {QStringLiteral("default"), m_desktopFileName, GroupFileMimeType()});
}

bool DesktopBrowserRegistration::IsDefaultBrowser() {
    return IsRegistered() && defaultFor(QStringLiteral("x-scheme-handler/http")) == m_desktopFileName &&
           defaultFor(QStringLiteral("text/html")) == m_desktopFileName;
}

void DesktopBrowserRegistration::MakeDefaultBrowser() {
    if (!IsRegistered()) RegisterCapabilities(QStringLiteral("Ondrel"), m_programPath, ProgramDescription());
    if (!IsRegistered()) return;
    // The choices replaced now are the ones to give the role back to; a type that is ours
    // already keeps what was recorded when it was claimed.
    const MimeAppsList user = MimeAppsList::Load(MimeAppsList::UserPath());
    const MimeAppsList recorded = MimeAppsList::Load(PreviousDefaultsPath());
    MimeAppsList previous;
    for (const QString &type : givenBackTypes()) {
        const QString current = user.Defaults(type).value(0);
        const QString before = current == m_desktopFileName ? recorded.Defaults(type).value(0) : current;
        if (!before.isEmpty()) previous.ReplaceDefault(type, QString(), before);
    }
    writeFile(PreviousDefaultsPath(), previous.text());
    runTool(QStringLiteral("xdg-settings"), {QStringLiteral("set"), QStringLiteral("default-web-browser"), m_desktopFileName});
    runTool(QStringLiteral("xdg-mime"), QStringList{QStringLiteral("default"), m_desktopFileName} + ClaimedMimeTypes());
}

void DesktopBrowserRegistration::GiveUpDefaultBrowser() {
    MimeAppsList user = MimeAppsList::Load(MimeAppsList::UserPath());
    const MimeAppsList previous = MimeAppsList::Load(PreviousDefaultsPath());
    bool changed = false;
    for (const QString &type : givenBackTypes()) {
        if (!user.Defaults(type).contains(m_desktopFileName)) continue;
        QString before = previous.Defaults(type).value(0);
        if (!before.isEmpty() && !desktopEntryExists(before)) before.clear();  // uninstalled since
        changed |= user.ReplaceDefault(type, m_desktopFileName, before);
    }
    if (changed) writeFile(MimeAppsList::UserPath(), user.text());
    QFile::remove(PreviousDefaultsPath());
}

void DesktopBrowserRegistration::Unregister() {
    GiveUpDefaultBrowser();
    if (!QFile::exists(DesktopEntryPath()) || !IsRegistered()) return;  // another copy's entry stays
    QFile::remove(DesktopEntryPath());
    runTool(QStringLiteral("update-desktop-database"), {QFileInfo(DesktopEntryPath()).absolutePath()});
    QFile::remove(IconPath());
    if (QFile::remove(MimePackagePath())) runTool(QStringLiteral("update-mime-database"), {dataHome() + QStringLiteral("/mime")});
}

}  // namespace ondrel
