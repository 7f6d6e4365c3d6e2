// A second process that holds the downloads store locked, as another program might. It says
// "holding 1" when the lock is taken, then waits until its standard input sends a line or
// closes, and lets go of the lock without writing.
//
//   exclusive PATH   makes a store in the rollback journal's mode with one download
//                    ("https://earlier.example/"), then holds it locked for readers too
//   writing PATH     keeps a write step open on an existing store (readers go on)

#include "support/StoreLockerChild.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

const char *const kUncommitted =
    "INSERT INTO downloads(url, path, size, finished) VALUES('https://uncommitted.example/', '/tmp/x', 1, 1)";

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2) return 2;
    if (args.at(0) == QLatin1String("exclusive"))
        return ondrel::test::holdStoreLocked(
            args.at(1),
            {"PRAGMA journal_mode=DELETE",
             "CREATE TABLE downloads(id INTEGER PRIMARY KEY, url TEXT NOT NULL, path TEXT NOT NULL,"
             " size INTEGER NOT NULL, finished INTEGER NOT NULL);"
             "INSERT INTO downloads(url, path, size, finished) VALUES('https://earlier.example/', '/tmp/earlier', 1, 1)",
             "BEGIN EXCLUSIVE"},
            kUncommitted);
    if (args.at(0) == QLatin1String("writing"))
        return ondrel::test::holdStoreLocked(args.at(1), {"BEGIN IMMEDIATE"}, kUncommitted);
    return 2;
}
