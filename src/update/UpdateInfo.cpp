/*
 * Parses the update information file and compares version texts. ReadUpdateInfo reads each value
 * of section "update", capped and trimmed. It keeps only the three page addresses that parse as
 * http or https with a host, and compares the file's version with this program's through
 * CompareVersions.
 */
#include "UpdateInfo.h"

#include "platform/IniFile.h"

#include <QStringList>
#include <QUrl>

namespace ondrel {

namespace {

constexpr qsizetype kMaxValue = 2048;

// A part's leading digits without their leading zeros, and what follows them.
std::pair<QStringView, QStringView> splitPart(QStringView part) {
    qsizetype digits = 0;
    while (digits < part.size() && part.at(digits).isDigit() && part.at(digits).unicode() < 128) ++digits;
    QStringView number = part.left(digits);
    while (number.size() > 1 && number.front() == u'0') number = number.mid(1);
    return {number, part.mid(digits)};
}

int compareParts(QStringView a, QStringView b) {
    const auto [numberA, restA] = splitPart(a);
    const auto [numberB, restB] = splitPart(b);
    const QStringView zero = u"0";
    const QStringView na = numberA.isEmpty() ? zero : numberA;
    const QStringView nb = numberB.isEmpty() ? zero : numberB;
    // Without leading zeros, a longer number is the larger one: "10" against "9" gives 1 before
    // any character is compared. Numbers of equal length compare character by character.
    if (na.size() != nb.size()) return na.size() < nb.size() ? -1 : 1;
    if (const int order = na.compare(nb)) return order;
    return restA.compare(restB);
}

QString webAddress(const QString &value) {
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty()
               ? value
               : QString();
}

}  // namespace

int CompareVersions(const QString &a, const QString &b) {
    const QStringList partsA = a.trimmed().split(QLatin1Char('.'));
    const QStringList partsB = b.trimmed().split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(partsA.size(), partsB.size()); ++i) {
        const int order = compareParts(partsA.value(i), partsB.value(i));
        if (order != 0) return order < 0 ? -1 : 1;
    }
    return 0;
}

TUpdateInfo ReadUpdateInfo(const QByteArray &file, const QString &ownVersion) {
    const IniFile ini = IniFile::parse(file);
    const QString section = QStringLiteral("update");
    const auto value = [&](const char *key, const QString &fallback = QString()) {
        return ini.value(section, QLatin1String(key), fallback).left(kMaxValue).trimmed();
    };
    TUpdateInfo info;
    // Without a Version key, this falls back to the own version, which compares equal and leaves
    // newer false.
    info.version = value("Version", ownVersion);
    info.newer = CompareVersions(ownVersion, info.version) < 0;
    info.searchBarUrl = value("SearchBarURL");
    info.downloadUrl = webAddress(value("DownloadURL"));
    info.whatsNewUrl = webAddress(value("WhatsNewURL"));
    info.noUpdateUrl = webAddress(value("NoUpdateURL"));
    info.valid = !info.downloadUrl.isEmpty() || !info.whatsNewUrl.isEmpty() || !info.noUpdateUrl.isEmpty();
    return info;
}

}  // namespace ondrel
