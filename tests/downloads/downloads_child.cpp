// A second process that holds the downloads store locked, as another program might. It says
// "holding 1" when the lock is taken, then waits until its standard input sends a line or
// closes, and lets go of the lock without writing.
//
//   exclusive PATH   makes a store in the rollback journal's mode with one download
//                    ("https://earlier.example/"), then holds it locked for readers too
//   writing PATH     keeps a write step open on an existing store (readers go on)

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <sqlite3.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

bool exec(sqlite3 *db, const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2) return 2;
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(args.at(1)).constData(), &db) != SQLITE_OK) return 1;
    bool ok = true;
    if (args.at(0) == QLatin1String("exclusive")) {
        ok = exec(db, "PRAGMA journal_mode=DELETE") &&
             exec(db, "CREATE TABLE downloads(id INTEGER PRIMARY KEY, url TEXT NOT NULL, path TEXT NOT NULL,"
                      " size INTEGER NOT NULL, finished INTEGER NOT NULL);"
                      "INSERT INTO downloads(url, path, size, finished) VALUES('https://earlier.example/', '/tmp/earlier', 1, 1)") &&
             exec(db, "BEGIN EXCLUSIVE");
    } else if (args.at(0) == QLatin1String("writing")) {
        ok = exec(db, "BEGIN IMMEDIATE");
    } else {
        return 2;
    }
    ok = ok && exec(db, "INSERT INTO downloads(url, path, size, finished) VALUES('https://uncommitted.example/', '/tmp/x', 1, 1)");
    std::printf("holding %d\n", ok ? 1 : 0);
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    exec(db, "ROLLBACK");
    sqlite3_close(db);
    return ok ? 0 : 1;
}
