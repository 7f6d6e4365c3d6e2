/*
 * Helpers that start the program's main window the way its entry point does, and wait on it.
 */
#include "MainWindowFixture.h"

#include "pages/PageArea.h"
#include "support/Waits.h"

#include <QSignalSpy>

namespace ondrel::test {

QString CommandLineOpening(const QList<QUrl> &addresses) {
    QString commandLine = QStringLiteral("ondrel");
    for (const QUrl &address : addresses) commandLine += QLatin1Char(' ') + address.toString();
    return commandLine;
}

std::unique_ptr<TFrmMain> StartMainWindow(TkrSettings &settings, Questions &questions, const MainWindowStart &start) {
    auto window = std::make_unique<TFrmMain>(TFrmMain::Dependencies{
        .settings = settings,
        .questions = questions,
        .rawCommandLine = start.commandLine,
        .parts = start.parts,
        .engine = start.engine,
    });
    // The spy is made before show() so that a signal emitted while showing is not missed.
    QSignalSpy opened(window.get(), &TFrmMain::startUpPagesOpened);
    if (start.beforeShow) start.beforeShow(*window);
    window->show();
    // A wait that times out is not reported; callers check startUpDone().
    if (!window->startUpDone()) opened.wait(30000);
    return window;
}

bool WaitPagesIdle(const TFrmMain &window, int timeoutMs) {
    return waitUntil([&window] { return !window.pages().IsLoading(); }, timeoutMs);
}

}  // namespace ondrel::test
