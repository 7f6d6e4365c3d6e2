#include "BrowserRegistration.h"

#include <QProcess>
#include <QStandardPaths>

namespace ondrel {

DesktopBrowserRegistration::DesktopBrowserRegistration(QString desktopFileName)
    : m_desktopFileName(std::move(desktopFileName)) {}

bool DesktopBrowserRegistration::IsDefaultBrowser() {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-settings"));
    if (tool.isEmpty()) return false;
    QProcess process;
    process.start(tool, {QStringLiteral("get"), QStringLiteral("default-web-browser")});
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed() == m_desktopFileName;
}

void DesktopBrowserRegistration::MakeDefaultBrowser() {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-settings"));
    if (!tool.isEmpty())
        QProcess::startDetached(tool, {QStringLiteral("set"), QStringLiteral("default-web-browser"), m_desktopFileName});
}

}  // namespace ondrel
