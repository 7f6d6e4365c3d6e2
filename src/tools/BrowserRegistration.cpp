/*
 * Registers the program with a freedesktop-style desktop as a web browser and as the handler of
 * its group files. It writes a desktop entry and a shared-mime-info package under the user's data
 * directory, rewriting each only when its content differs. The refresh tools run only after such a
 * rewrite. The default browser is read and set through xdg-settings, and the group file type is
 * tied to the desktop entry through xdg-mime.
 */
#include "BrowserRegistration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace ondrel {

namespace {

QString dataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

// Writes the file when its content differs; true when it was written.
bool writeWhenChanged(const QString &path, const QByteArray &content) {
    QFile current(path);
    // A file that cannot be read counts as changed. QSaveFile writes to a temporary file and
    // replaces the target only on commit, so a failed write leaves the old file in place. False
    // means either unchanged or not written.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == content) return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(content);
    return file.commit();
}

void runTool(const QString &name, const QStringList &arguments) {
    const QString tool = QStandardPaths::findExecutable(name);
    // The tool is started detached and not waited for; a tool that is not on the path is skipped
    // without notice.
    if (!tool.isEmpty()) QProcess::startDetached(tool, arguments);
}

// One line of a desktop entry: no line breaks can end up in it.
QByteArray entryValue(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    return text.toUtf8();
}

// The program's path as a quoted argument of an Exec line.
QByteArray quotedProgram(const QString &path) {
    QString quoted;
    for (const QChar c : path) {
        // Inside a quoted Exec argument these four characters take a backslash. The doubling below
        // runs afterwards, so those added backslashes are doubled too. Example: /opt/a$b becomes
        // "/opt/a\\$b" and /x/50% becomes "/x/50%%".
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += QLatin1Char('\\');
        quoted += c;
    }
    // The entry format escapes a backslash once more; a percent sign is doubled.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('%'), QStringLiteral("%%"));
    return entryValue(QLatin1Char('"') + quoted + QLatin1Char('"'));
}

}  // namespace

DesktopBrowserRegistration::DesktopBrowserRegistration(QString desktopFileName) : m_desktopFileName(std::move(desktopFileName)) {}

bool DesktopBrowserRegistration::IsDefaultBrowser() {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-settings"));
    if (tool.isEmpty()) return false;
    QProcess process;
    process.start(tool, {QStringLiteral("get"), QStringLiteral("default-web-browser")});
    // The tool gets three seconds. On a timeout or a failed start the process is killed and the
    // program is reported as not the default.
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed() == m_desktopFileName;
}

QString DesktopBrowserRegistration::DesktopEntryPath() const {
    return dataHome() + QStringLiteral("/applications/") + m_desktopFileName;
}

QString DesktopBrowserRegistration::MimePackagePath() { return dataHome() + QStringLiteral("/mime/packages/ondrel-group.xml"); }

void DesktopBrowserRegistration::RegisterCapabilities(const QString &name, const QString &programPath,
                                                      const QString &description) {
    // The %U field code lets the launcher pass the opened URLs to the program.
    const QByteArray entry = "[Desktop Entry]\nType=Application\nName=" + entryValue(name) +
                             "\nGenericName=Web Browser\nComment=" + entryValue(description) +
                             "\nExec=" + quotedProgram(programPath) +
                             " %U\nIcon=web-browser\nTerminal=false\nCategories=Network;WebBrowser;\n"
                             "MimeType=text/html;application/xhtml+xml;x-scheme-handler/http;x-scheme-handler/https;" +
                             GroupFileMimeType().toUtf8() + ";\n";
    if (writeWhenChanged(DesktopEntryPath(), entry))
        runTool(QStringLiteral("update-desktop-database"), {QFileInfo(DesktopEntryPath()).absolutePath()});
}

void DesktopBrowserRegistration::RegisterGroupFileAssociation() {
    // The desktop entry is written first, so the xdg-mime default below names an entry that
    // exists.
    RegisterCapabilities(QStringLiteral("Ondrel"), QCoreApplication::applicationFilePath(), ProgramDescription());
    const QByteArray package =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"" +
        GroupFileMimeType().toUtf8() +
        "\">\n"
        "    <comment>Ondrel group of pages</comment>\n"
        "    <sub-class-of type=\"application/xml\"/>\n"
        "    <glob pattern=\"*.krgrp\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n";
    // When the package is unchanged, the default handler is not set again.
    if (!writeWhenChanged(MimePackagePath(), package)) return;
    runTool(QStringLiteral("update-mime-database"), {dataHome() + QStringLiteral("/mime")});
    runTool(QStringLiteral("xdg-mime"), {QStringLiteral("default"), m_desktopFileName, GroupFileMimeType()});
}

void DesktopBrowserRegistration::MakeDefaultBrowser() {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-settings"));
    if (!tool.isEmpty())
        QProcess::startDetached(tool, {QStringLiteral("set"), QStringLiteral("default-web-browser"), m_desktopFileName});
}

}  // namespace ondrel
