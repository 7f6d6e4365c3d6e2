/*
 * Turns a URL list file into new content-filter patterns, skipping patterns that are already
 * present or that repeat within the file.
 */
#include "PatternImport.h"

#include "nav/UrlFunctions.h"

#include <QRegularExpression>
#include <QSet>

namespace ondrel {

QStringList ImportedPatterns(const QByteArray &file, const QStringList &existing) {
    QSet<QString> present(existing.cbegin(), existing.cend());
    QStringList added;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString &line : BytesToText(file).split(lineBreak)) {
        const QString pattern = line.trimmed().toLower();
        // For example, with "ads" existing, the lines "ADS", " ads " and "track" add only "track".
        if (pattern.isEmpty() || present.contains(line) || present.contains(pattern)) continue;
        present.insert(pattern);
        added << pattern;
    }
    return added;
}

}  // namespace ondrel
