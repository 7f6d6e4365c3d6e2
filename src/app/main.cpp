#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ondrel"));
    QApplication::setApplicationVersion(QStringLiteral(ONDREL_VERSION));

    ondrel::RegistryHive hive(ondrel::RegistryHive::defaultPath());
    ondrel::TkrSettings settings(hive);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Ondrel"));
    settings.RestoreWindowPlacement(window);
    window.show();
    const int status = app.exec();
    settings.SaveWindowPlacement(window);
    return status;
}
