#pragma once

// The memory of a program with every process it started (the engine's helpers), and the
// machine's load, read from /proc.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QList>
#include <QTest>

namespace ondrel::bench {

// The process and every process it started, directly or not.
inline QList<qint64> processTree(qint64 root) {
    QHash<qint64, QList<qint64>> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        // The fields after the command's closing parenthesis: state, then the parent.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1) children[fields.at(1).toLongLong()].append(pid);
    }
    QList<qint64> tree{root};
    for (int i = 0; i < tree.size(); ++i) tree += children.value(tree.at(i));
    return tree;
}

// The proportional memory of the process tree in megabytes.
inline double treeMegabytes(qint64 root, int *processes = nullptr) {
    double kilobytes = 0;
    const QList<qint64> tree = processTree(root);
    for (qint64 pid : tree) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray &line : rollup.readAll().split('\n'))
            if (line.startsWith("Pss:")) kilobytes += line.mid(4).trimmed().split(' ').first().toDouble();
    }
    if (processes) *processes = int(tree.size());
    return kilobytes / 1024.0;
}

// Waits until the memory stops moving (two readings 2 s apart within 1 %), at most timeoutMs.
inline double settledMegabytes(qint64 pid, int *processes, int timeoutMs) {
    double last = treeMegabytes(pid, processes);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        QTest::qWait(2000);
        const double now = treeMegabytes(pid, processes);
        if (qAbs(now - last) < last * 0.01) return now;
        last = now;
    }
    return last;
}

// The machine's load averages over 1, 5 and 15 minutes, to print beside the figures.
inline QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2) : QString();
}

}  // namespace ondrel::bench
