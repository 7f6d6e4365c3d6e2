// A second process for the platform tests. It reports on standard output, one "word value"
// line at a time, and where it says "waiting" it blocks until its standard input sends a line
// or closes.
//
//   hammer HIVE ID ROUNDS        after "go": counters and unique values, written in steps
//   open HIVE TAG                after "go": opens a possibly damaged hive and carries on
//   write HIVE KEY NAME TEXT     writes one value, then waits
//   hold-write HIVE              keeps a write step open (uncommitted), then waits
//   hold-lock PATH               holds a file lock, then waits
//   hold-readers HIVE            holds the hive file locked for readers too, as another program
//                                might, with an uncommitted deletion of every value; says
//                                "holding 1", then lets go without writing
//   live-window HANDLE CLASS     keeps a window marked alive, then waits

#include "platform/FileLock.h"
#include "platform/LiveWindows.h"
#include "platform/RegistryHive.h"
#include "support/StoreLockerChild.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>

using namespace ondrel;

namespace {

void say(const QString &word, const QString &value = QString()) {
    std::printf("%s %s\n", qPrintable(word), value.toUtf8().constData());
    std::fflush(stdout);
}

void waitForParent() {
    say(QStringLiteral("waiting"));
    std::string line;
    std::getline(std::cin, line);
}

int hammer(const QString &path, const QString &id, int rounds) {
    waitForParent();  // all children open the (possibly not yet existing) hive at once
    RegistryHive hive(path);
    say(QStringLiteral("persistent"), QString::number(hive.isPersistent()));
    say(QStringLiteral("moved"), hive.movedAsidePath());
    const QString own = QStringLiteral("Hammer\\Process ") + id;
    int failures = 0;
    for (int round = 0; round < rounds; ++round) {
        {
            // Read-modify-write of counters that every process shares.
            RegistryHive::Transaction step(hive);
            const qint32 total = hive.readInteger(QStringLiteral("Hammer"), QStringLiteral("Total")).value_or(0);
            const QString log = hive.readString(QStringLiteral("Hammer"), QStringLiteral("Log")).value_or(QString());
            bool ok = hive.writeInteger(QStringLiteral("Hammer"), QStringLiteral("Total"), total + 1);
            ok = hive.writeString(QStringLiteral("Hammer"), QStringLiteral("Log"), log + id + QLatin1Char(';')) && ok;
            ok = hive.writeInteger(own, QStringLiteral("Count"), round + 1) && ok;
            ok = hive.writeString(own, QStringLiteral("v%1").arg(round), QStringLiteral("%1/%2").arg(id).arg(round)) && ok;
            if (!ok || !step.commit()) ++failures;
        }
        // Single writes outside of any step, to the same key from every process.
        if (!hive.writeBinary(QStringLiteral("Hammer\\Shared"), QStringLiteral("%1-%2").arg(id).arg(round),
                              (id + QString::number(round)).toUtf8()))
            ++failures;
        if (round % 10 == 0 && !hive.keyExists(own)) ++failures;
    }
    say(QStringLiteral("failures"), QString::number(failures));
    return failures == 0 ? 0 : 1;
}

int open(const QString &path, const QString &tag) {
    waitForParent();
    RegistryHive hive(path);
    say(QStringLiteral("persistent"), QString::number(hive.isPersistent()));
    say(QStringLiteral("moved"), hive.movedAsidePath());
    say(QStringLiteral("readonly"), QString::number(hive.isReadOnly()));
    const QString key = QStringLiteral("Software\\Ondrel\\Main");
    // What the program does first: read settings with their defaults, then write one.
    say(QStringLiteral("StartUpMode"), QString::number(hive.readInteger(key, QStringLiteral("StartUpMode")).value_or(1)));
    say(QStringLiteral("StartPage"), hive.readString(key, QStringLiteral("StartPage")).value_or(QStringLiteral("about:blank")));
    const bool wrote = hive.writeString(key, QStringLiteral("Opened by ") + tag, tag);
    say(QStringLiteral("wrote"), QString::number(wrote));
    return wrote ? 0 : 1;
}

int write(const QString &path, const QString &key, const QString &name, const QString &text) {
    RegistryHive hive(path);
    say(QStringLiteral("written"), QString::number(hive.writeString(key, name, text)));
    waitForParent();
    return 0;
}

int holdWrite(const QString &path) {
    RegistryHive hive(path);
    RegistryHive::Transaction step(hive);
    const bool ok = hive.writeString(QStringLiteral("Held"), QStringLiteral("Pending"), QStringLiteral("uncommitted"));
    say(QStringLiteral("holding"), QString::number(ok));
    waitForParent();
    return 0;  // the step rolls back
}

int holdLock(const QString &path) {
    FileLock lock(path);
    say(QStringLiteral("locked"), QString::number(lock.tryLock()));
    waitForParent();
    return 0;
}

int liveWindow(quint32 handle, const QString &className) {
    LiveWindow window(handle, className);
    say(QStringLiteral("registered"), QString::number(window.isRegistered()));
    say(QStringLiteral("own-handle"), QString::number(LiveWindows::newHandle()));
    waitForParent();
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    if (mode == QLatin1String("hammer") && args.size() == 4) return hammer(args.at(1), args.at(2), args.at(3).toInt());
    if (mode == QLatin1String("open") && args.size() == 3) return open(args.at(1), args.at(2));
    if (mode == QLatin1String("write") && args.size() == 5) return write(args.at(1), args.at(2), args.at(3), args.at(4));
    if (mode == QLatin1String("hold-write") && args.size() == 2) return holdWrite(args.at(1));
    if (mode == QLatin1String("hold-lock") && args.size() == 2) return holdLock(args.at(1));
    if (mode == QLatin1String("hold-readers") && args.size() == 2)
        return test::holdStoreLocked(args.at(1), {"PRAGMA journal_mode=DELETE", "BEGIN EXCLUSIVE"}, "DELETE FROM vals");
    if (mode == QLatin1String("live-window") && args.size() == 3) return liveWindow(args.at(1).toUInt(), args.at(2));
    std::fprintf(stderr, "platform_child: unknown arguments\n");
    return 2;
}
