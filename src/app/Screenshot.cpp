/*
 * Polls the main window every 100 ms until start-up is done and no page has loaded for five polls
 * in a row, or until 60 s have passed. It then saves the window's image as a PNG, closes the
 * window and ends the event loop.
 */
#include "Screenshot.h"

#include "MainWindow.h"
#include "pages/PageArea.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

namespace ondrel {

namespace {

constexpr int kPollMs = 100;
constexpr int kQuietPollsNeeded = 5;  // loads must stay finished for half a second
constexpr int kTimeoutMs = 60000;

void saveAndQuit(TFrmMain &window, const QString &file) {
    const bool saved = window.grab().save(file, "PNG");
    if (!saved) std::fprintf(stderr, "ondrel: could not write %s\n", qPrintable(file));
    window.FormClose();
    QApplication::exit(saved ? 0 : 1);
}

}  // namespace

void TakeScreenshotWhenLoaded(TFrmMain &window, const QString &file) {
    auto *timer = new QTimer(&window);
    auto deadline = std::make_shared<QDeadlineTimer>(kTimeoutMs);
    auto quietPolls = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, &window, [&window, file, timer, deadline, quietPolls] {
        const bool loaded = window.startUpDone() && !window.pages().IsLoading();
        *quietPolls = loaded ? *quietPolls + 1 : 0;
        if (*quietPolls < kQuietPollsNeeded && !deadline->hasExpired()) return;
        timer->stop();
        saveAndQuit(window, file);
    });
    timer->start(kPollMs);
}

}  // namespace ondrel
