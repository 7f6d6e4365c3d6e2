#pragma once

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace ondrel::test {

// A real X display with a window manager, for end-to-end tests of keys, mouse, focus and
// windows: Xvfb on a free display number, openbox managing it, the program started on it and
// driven with real input through xdotool (XTEST), the screen read back with ImageMagick.
// Everything stops when the object goes.
class XDesktop {
public:
    explicit XDesktop(QSize screenSize = QSize(1280, 800));
    ~XDesktop();
    XDesktop(const XDesktop &) = delete;
    XDesktop &operator=(const XDesktop &) = delete;

    // Starts Xvfb and openbox; false (with the reason in error()) when either fails.
    bool start();
    QString error() const { return m_error; }
    QString display() const { return m_display; }
    QSize screenSize() const { return m_screenSize; }
    // The test process's environment with this display and the xcb platform.
    QProcessEnvironment environment() const;

    // Starts a program on the display and waits until it shows a window; that window becomes
    // the one window() names. Its output goes to the test's output.
    bool launch(const QString &program, const QStringList &arguments, int timeoutMs = 60000);
    QProcess &program() { return *m_program; }
    // Ends the launched program (SIGTERM, then SIGKILL after a while).
    void stopProgram();
    QString window() const { return m_window; }
    // Every visible window of the launched program, topmost last.
    QStringList programWindows();

    // Runs xdotool on the display; its standard output (trimmed) goes into output.
    bool xdotool(const QStringList &arguments, QString *output = nullptr, int timeoutMs = 15000);
    // Raises and focuses the program's window, as a click on it in the task bar would.
    bool activate(const QString &window = QString());
    // Key presses through XTEST into the focused window ("Return", "ctrl+f", "alt+d", "KP_Enter").
    bool key(const QString &keys);
    bool type(const QString &text);
    bool moveMouse(QPoint screenPos);
    bool click(QPoint screenPos, int button = 1, int repeat = 1, int delayMs = 60);

    // The window's name (title) and its frame's place on the screen.
    QString windowName(const QString &window = QString());
    QRect windowGeometry(const QString &window = QString());
    QString activeWindow();
    // The whole screen as it is now.
    QImage screenshot();
    // Waits until the screen stops changing (two screenshots in a row are the same), so that
    // what the program drew in answer to the last input can be read.
    bool waitUntilStill(int timeoutMs = 10000);

private:
    bool startProcess(QProcess &process, const QString &program, const QStringList &arguments);
    bool waitFor(const std::function<bool()> &condition, int timeoutMs);

    QSize m_screenSize;
    QString m_display;
    QString m_error;
    QString m_window;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_windowManager;
    std::unique_ptr<QProcess> m_program;
};

}  // namespace ondrel::test
