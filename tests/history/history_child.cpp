// A second process writing the same history file: history_child FILE PREFIX COUNT records COUNT
// visits of its own addresses and COUNT visits of one shared address, then prints "done".
// history_child --lock FILE makes a history file in the rollback journal's mode with one visit
// ("https://earlier.example/") and holds it locked for readers too, as another program might:
// it prints "holding 1", then lets go without writing once its standard input sends a line or
// closes.

#include "history/HistoryStore.h"
#include "support/StoreLockerChild.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

int holdLocked(const QString &path) {
    return ondrel::test::holdStoreLocked(
        path,
        {"PRAGMA journal_mode=DELETE",
         "CREATE TABLE urls(id INTEGER PRIMARY KEY, url TEXT NOT NULL UNIQUE, host TEXT NOT NULL, title TEXT NOT NULL DEFAULT '',"
         " visit_count INTEGER NOT NULL DEFAULT 0, last_visit INTEGER NOT NULL DEFAULT 0);"
         "CREATE TABLE visits(id INTEGER PRIMARY KEY, url_id INTEGER NOT NULL, time INTEGER NOT NULL);"
         "INSERT INTO urls VALUES(1, 'https://earlier.example/', 'earlier.example', 'Earlier', 1, 1700000000000);"
         "INSERT INTO visits VALUES(1, 1, 1700000000000);",
         "BEGIN EXCLUSIVE"},
        "UPDATE urls SET title = 'uncommitted'");
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--lock")) return holdLocked(args.at(2));
    if (args.size() < 4) return 2;
    ondrel::HistoryStore store(args.at(1));
    const int count = args.at(3).toInt();
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        failures +=
            !store.RecordVisit(QStringLiteral("https://%1.example/page/%2").arg(args.at(2)).arg(i), QStringLiteral("own"));
        failures += !store.RecordVisit(QStringLiteral("https://shared.example/"), QStringLiteral("shared"));
    }
    std::printf("done %d\n", failures);
    return failures == 0 ? 0 : 1;
}
