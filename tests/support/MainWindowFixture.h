#pragma once

#include "app/MainWindow.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

namespace ondrel::test {

// How a test's main window starts.
struct MainWindowStart {
    // The program's command line, as a second start would hand it over.
    QString commandLine = QStringLiteral("ondrel");
    std::vector<WindowPart *> parts = {};
    EngineProfile *engine = nullptr;
    // Runs after the window is made and before it is shown (size, placement).
    std::function<void(TFrmMain &)> beforeShow = {};
};

// The command line that opens these addresses.
QString CommandLineOpening(const QList<QUrl> &addresses);

// Makes the main window as the program's entry does, shows it and waits (up to 30 s) until its
// start-up pages are open; startUpDone() tells whether they are.
std::unique_ptr<TFrmMain> StartMainWindow(TkrSettings &settings, Questions &questions, const MainWindowStart &start = {});

// Waits until none of the window's pages loads; false when one still does at the timeout.
bool WaitPagesIdle(const TFrmMain &window, int timeoutMs = 30000);

}  // namespace ondrel::test
