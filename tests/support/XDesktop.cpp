/*
 * Runs a private X display for end-to-end tests. start() looks for a free display number, starts
 * Xvfb on it and waits for its socket, then starts openbox and polls xprop until the window
 * manager has claimed the root window. launch() then starts the program with environment()
 * pointing at that display and keeps its largest visible window in m_window, which activate,
 * windowName and windowGeometry use when given no window. Input, window queries and screenshots
 * each run a short-lived xdotool or import process on the same display; the destructor ends the
 * program, then openbox, then Xvfb.
 */
#include "XDesktop.h"

#include "Waits.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace ondrel::test {

namespace {

// Display numbers are tried from here on; a taken one makes Xvfb fail and the next is tried.
constexpr int kFirstDisplay = 71;
// Each run tries 40 numbers; start() shifts them by blocks of 40 chosen from the process id, so
// parallel test runs tend to try different ranges.
constexpr int kDisplayAttempts = 40;

// A lock file or socket, live or left over, marks the number as taken, so no Xvfb is started there
// only to fail.
bool displayLooksTaken(int number) {
    return QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) ||
           QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number));
}

// Null and already ended processes are skipped. SIGTERM gets up to 5 seconds, then SIGKILL another
// 5, so the call can block for about 10 seconds.
void endProcess(QProcess *process) {
    if (!process || process->state() == QProcess::NotRunning) return;
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
}

}  // namespace

XDesktop::XDesktop(QSize screenSize) : m_screenSize(screenSize) {}

// The program and openbox go before Xvfb, the display they both use.
XDesktop::~XDesktop() {
    stopProgram();
    endProcess(m_windowManager.get());
    endProcess(m_server.get());
}

// Dropping WAYLAND_DISPLAY keeps a child from reaching a Wayland session of the host instead of
// this display.
QProcessEnvironment XDesktop::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

// waitUntil runs the event loop every 5 ms, so the QProcess objects here keep updating their state
// while it waits.
bool XDesktop::waitFor(const std::function<bool()> &condition, int timeoutMs) { return waitUntil(condition, timeoutMs); }

// On failure m_error names the program with Qt's reason; the QProcess is left to its owner to end
// or reset.
bool XDesktop::startProcess(QProcess &process, const QString &program, const QStringList &arguments) {
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        m_error = QStringLiteral("%1 did not start: %2").arg(program, process.errorString());
        return false;
    }
    return true;
}

bool XDesktop::start() {
    const QString size = QStringLiteral("%1x%2x24").arg(m_screenSize.width()).arg(m_screenSize.height());
    for (int attempt = 0; attempt < kDisplayAttempts; ++attempt) {
        // Example: pid 1234 gives 1234 % 7 = 2, so this run tries 151 to 190; all runs together
        // cover 71 to 350.
        const int number = kFirstDisplay + attempt + (QCoreApplication::applicationPid() % 7) * kDisplayAttempts;
        if (displayLooksTaken(number)) continue;
        m_display = QStringLiteral(":%1").arg(number);
        m_server = std::make_unique<QProcess>();
        m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A missing Xvfb ends start() at once; a taken display instead shows up below as Xvfb
        // exiting.
        if (!startProcess(*m_server, QStringLiteral("Xvfb"),
                          {m_display, QStringLiteral("-screen"), QStringLiteral("0"), size, QStringLiteral("-nolisten"),
                           QStringLiteral("tcp"), QStringLiteral("-noreset")}))
            return false;
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        // Only a socket that exists while Xvfb still runs keeps this server; an exit or 15 seconds
        // with no socket ends it and moves on to the next number.
        if (waitFor([&] { return QFile::exists(socket) || m_server->state() == QProcess::NotRunning; }, 15000) &&
            m_server->state() == QProcess::Running)
            break;
        endProcess(m_server.get());
        m_server.reset();
    }
    // m_server survives the loop only through the break, so null here means every number was
    // skipped or failed.
    if (!m_server) {
        m_error = QStringLiteral("no free display for Xvfb");
        return false;
    }
    m_windowManager = std::make_unique<QProcess>();
    m_windowManager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A failing openbox leaves Xvfb running until the destructor ends it.
    if (!startProcess(*m_windowManager, QStringLiteral("openbox"), {QStringLiteral("--sm-disable")})) return false;
    // openbox announces itself on the root window once it manages the screen.
    const bool managed = waitFor(
        [&] {
            // A fresh xprop each round; its output lacks "window id" until the property is set,
            // and each probe may take up to 5 of the 20 seconds.
            QProcess probe;
            probe.setProcessEnvironment(environment());
            probe.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            probe.waitForFinished(5000);
            return probe.readAllStandardOutput().contains("window id");
        },
        20000);
    if (!managed) m_error = QStringLiteral("openbox did not take the display");
    return managed;
}

// Output is filled whenever xdotool finished in time, even with a non-zero exit; a timeout kills
// it and leaves output untouched.
bool XDesktop::xdotool(const QStringList &arguments, QString *output, int timeoutMs) {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output) *output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// An xdotool failure leaves output empty, which gives an empty list, as does a program that is not
// running.
QStringList XDesktop::programWindows() {
    if (!m_program || m_program->state() != QProcess::Running) return {};
    QString output;
    xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
             QString::number(m_program->processId())},
            &output);
    return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool XDesktop::launch(const QString &program, const QStringList &arguments, int timeoutMs) {
    stopProgram();
    m_program = std::make_unique<QProcess>();
    m_program->setProcessChannelMode(QProcess::ForwardedChannels);
    if (!startProcess(*m_program, program, arguments)) return false;
    // The wait ends on the first window or on the program's exit; both a timeout and an exit count
    // as showing no window.
    if (!waitFor([&] { return !programWindows().isEmpty() || m_program->state() != QProcess::Running; }, timeoutMs) ||
        m_program->state() != QProcess::Running) {
        m_error = QStringLiteral("%1 showed no window").arg(program);
        return false;
    }
    // The main window is the largest of the program's visible windows.
    int largest = -1;
    // Example: windows of 800x600 and 300x200 give 480000 against 60000, so the first wins. Equal
    // areas keep the earlier window, and a failed geometry query has area 0, which still beats -1.
    for (const QString &window : programWindows()) {
        const QRect geometry = windowGeometry(window);
        if (geometry.width() * geometry.height() > largest) {
            largest = geometry.width() * geometry.height();
            m_window = window;
        }
    }
    return activate();
}

// m_program stays allocated, so program() remains usable after the program ended.
void XDesktop::stopProgram() {
    endProcess(m_program.get());
    m_window.clear();
}

bool XDesktop::activate(const QString &window) {
    const QString target = window.isEmpty() ? m_window : window;
    if (!xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), target})) return false;
    // The id must match xdotool's own output exactly; an empty window argument means m_window.
    return waitFor([&] { return activeWindow() == target; }, 5000);
}

bool XDesktop::key(const QString &keys) {
    return xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40"), keys});
}

bool XDesktop::type(const QString &text) {
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

bool XDesktop::moveMouse(QPoint screenPos) {
    // "--sync" waits for the pointer to move, which it never does when it is there already.
    QString location;
    // The newline after each number keeps X=12 from matching a line reading X=123.
    if (xdotool({QStringLiteral("getmouselocation"), QStringLiteral("--shell")}, &location) &&
        location.contains(QStringLiteral("X=%1\n").arg(screenPos.x())) &&
        location.contains(QStringLiteral("Y=%1\n").arg(screenPos.y())))
        return true;
    return xdotool(
        {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(screenPos.x()), QString::number(screenPos.y())});
}

bool XDesktop::click(QPoint screenPos, int button, int repeat, int delayMs) {
    // No click is sent when the pointer could not be placed.
    return moveMouse(screenPos) && xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(repeat),
                                            QStringLiteral("--delay"), QString::number(delayMs), QString::number(button)});
}

QString XDesktop::windowName(const QString &window) {
    QString name;
    xdotool({QStringLiteral("getwindowname"), window.isEmpty() ? m_window : window}, &name);
    return name;
}

QRect XDesktop::windowGeometry(const QString &window) {
    QString output;
    if (!xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window.isEmpty() ? m_window : window}, &output))
        return {};
    // Keys missing from the output become 0 in the rectangle.
    QHash<QString, int> values;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals > 0) values.insert(line.left(equals), line.mid(equals + 1).toInt());
    }
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")), values.value(QStringLiteral("WIDTH")),
                 values.value(QStringLiteral("HEIGHT")));
}

QString XDesktop::activeWindow() {
    QString window;
    xdotool({QStringLiteral("getactivewindow")}, &window);
    return window;
}

QImage XDesktop::screenshot() {
    QProcess import;
    import.setProcessEnvironment(environment());
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    // A missing or hanging import gives a null image.
    if (!import.waitForFinished(30000)) return {};
    return QImage::fromData(import.readAllStandardOutput(), "PNG");
}

namespace {

// Two screens are alike when at most a text cursor's worth of pixels differ: a blinking cursor
// never lets the screen stand still.
bool alike(const QImage &a, const QImage &b) {
    constexpr int kCursorPixels = 64;
    // A null image or a size or format mismatch counts as changed, so a failed screenshot never
    // passes as a still screen.
    if (a.isNull() || a.size() != b.size() || a.format() != b.format()) return false;
    int different = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        // Counting stops at the 65th differing pixel.
        for (int x = 0; x < a.width(); ++x)
            if (rowA[x] != rowB[x] && ++different > kCursorPixels) return false;
    }
    return true;
}

}  // namespace

bool XDesktop::waitUntilStill(int timeoutMs) {
    // Both shots go to RGB32 so that alike() compares them pixel by pixel in one format; waitUntil
    // checks once at once, so success takes two alike shots in a row.
    QImage last = screenshot().convertToFormat(QImage::Format_RGB32);
    return waitFor(
        [&] {
            QImage now = screenshot().convertToFormat(QImage::Format_RGB32);
            const bool still = alike(now, last);
            last = std::move(now);
            return still;
        },
        timeoutMs);
}

}  // namespace ondrel::test
