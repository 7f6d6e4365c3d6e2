#pragma once

#include <QByteArray>
#include <QString>

namespace ondrel {

// What an update check found: the update information file's addresses and whether it names a
// newer version than this program's.
struct TUpdateInfo {
    bool valid = false;  // at least one of the download, what's-new and no-update addresses
    bool newer = false;
    QString version;
    QString searchBarUrl;
    QString downloadUrl;
    QString whatsNewUrl;
    QString noUpdateUrl;
};

// Compares two version texts part by part ("3.0.10" after "3.0.5"), each part's leading digits
// as a number of any length and what follows them as text; missing parts count as 0.
// Negative, zero or positive as a is older than, the same as or newer than b.
int CompareVersions(const QString &a, const QString &b);

// Reads an update information file (profile format, section "update"). An address that is not
// an http or https address counts as absent, so that the file cannot have anything else opened.
TUpdateInfo ReadUpdateInfo(const QByteArray &file, const QString &ownVersion = QStringLiteral(ONDREL_VERSION));

}  // namespace ondrel
