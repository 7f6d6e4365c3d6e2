#pragma once

#include "RegularFile.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondrel {

// A read-only profile ("ini") file: "[Section]" lines and "key=value" lines. Section and key
// names compare without regard to case and the first match wins; nothing is reordered.
class IniFile {
public:
    using Entry = QPair<QString, QString>;

    static IniFile parse(const QByteArray &bytes);
    // Nothing when the file is not a regular file of at most maxBytes, or cannot be read.
    static std::optional<IniFile> load(const QString &path, qint64 maxBytes = FileLimit::Profile);

    bool hasSection(const QString &section) const;
    QList<Entry> entries(const QString &section) const;  // in file order
    QString value(const QString &section, const QString &key, const QString &fallback = QString()) const;

private:
    struct Section {
        QString name;
        QList<Entry> entries;
    };
    const Section *find(const QString &section) const;

    QList<Section> m_sections;
};

// Bytes as text: UTF-8 when they are valid UTF-8, else Latin-1.
QString decodeLocalText(const QByteArray &bytes);

}  // namespace ondrel
