#pragma once

// A second process of the tests' own (platform_child, history_child, downloads_child), driven
// line by line over its standard streams. Children that hold a store say "holding 1" once they
// hold it and let go when their standard input sends a line or closes.

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <optional>

namespace ondrel::test {

class ChildProcess {
public:
    ChildProcess(const QString &program, const QStringList &arguments) {
        m_process.setProgram(program);
        m_process.setArguments(arguments);
    }
    ~ChildProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(30000);
        }
    }
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // The child's environment, in place of this process's.
    void setEnvironment(const QProcessEnvironment &environment) { m_process.setProcessEnvironment(environment); }

    bool start() {
        m_process.start();
        return m_process.waitForStarted(30000);
    }

    // Waits for a line of standard output that starts with prefix and returns the rest of it.
    std::optional<QString> waitForLine(const QString &prefix, int timeoutMs = 120000) {
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            m_output += m_process.readAllStandardOutput();
            while (m_lineStart < m_output.size()) {
                const qsizetype end = m_output.indexOf('\n', m_lineStart);
                if (end < 0) break;
                const QString line = QString::fromUtf8(m_output.mid(m_lineStart, end - m_lineStart));
                m_lineStart = end + 1;
                if (line.startsWith(prefix)) return line.mid(prefix.size());
            }
            if (deadline.hasExpired()) return std::nullopt;
            if (!m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))) &&
                m_process.state() == QProcess::NotRunning && m_process.bytesAvailable() == 0)
                return std::nullopt;
        }
    }

    // Waits until the child says exactly this line.
    bool says(const QString &line, int timeoutMs = 120000) {
        const std::optional<QString> rest = waitForLine(line, timeoutMs);
        return rest && rest->isEmpty();
    }

    void send(const QByteArray &line) {
        m_process.write(line + '\n');
        m_process.waitForBytesWritten(30000);
    }
    // Closing its input lets a waiting child end normally.
    void release() { m_process.closeWriteChannel(); }
    void killHard() {
        m_process.kill();  // SIGKILL: no clean-up code runs in the child
        m_process.waitForFinished(30000);
    }
    // Waits for a normal end; true when the child exited with status 0.
    bool finish(int timeoutMs = 120000) {
        if (!m_process.waitForFinished(timeoutMs)) return false;
        m_output += m_process.readAllStandardOutput();
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    QString output() {
        m_output += m_process.readAllStandardOutput();
        return QString::fromUtf8(m_output);
    }
    QString errors() {
        m_errors += m_process.readAllStandardError();
        return QString::fromUtf8(m_errors);
    }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    QByteArray m_output;
    QByteArray m_errors;
    qsizetype m_lineStart = 0;
};

}  // namespace ondrel::test
