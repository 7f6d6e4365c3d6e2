// A second process writing the same history file: history_child FILE PREFIX COUNT records COUNT
// visits of its own addresses and COUNT visits of one shared address, then prints "done".

#include "history/HistoryStore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) return 2;
    ondrel::HistoryStore store(args.at(1));
    const int count = args.at(3).toInt();
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        failures += !store.RecordVisit(QStringLiteral("https://%1.example/page/%2").arg(args.at(2)).arg(i), QStringLiteral("own"));
        failures += !store.RecordVisit(QStringLiteral("https://shared.example/"), QStringLiteral("shared"));
    }
    std::printf("done %d\n", failures);
    return failures == 0 ? 0 : 1;
}
