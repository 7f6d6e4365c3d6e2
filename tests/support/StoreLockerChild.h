#pragma once

// The body of a child process that holds an SQLite store locked, as another program might.

#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <cstdio>
#include <initializer_list>
#include <iostream>
#include <string>

namespace ondrel::test {

// Runs the steps on the store at path (the last one opens the transaction to hold), writes what
// is never committed, says "holding 1" (0 when a step failed), then holds the store until its
// standard input sends a line or closes, and lets go without writing. Gives the exit code.
inline int holdStoreLocked(const QString &path, std::initializer_list<const char *> steps, const char *uncommitted) {
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return 1;
    }
    const auto exec = [db](const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
    bool ok = true;
    for (const char *step : steps) ok = ok && exec(step);
    ok = ok && exec(uncommitted);
    std::printf("holding %d\n", ok ? 1 : 0);
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    exec("ROLLBACK");
    sqlite3_close(db);
    return ok ? 0 : 1;
}

}  // namespace ondrel::test
