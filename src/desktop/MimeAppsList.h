#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ondrel {

// The user's choices of applications (the freedesktop "mimeapps.list" file) as text: what the
// desktop opens a type with, and taking one application out of those choices. Everything else
// in the file (other sections, comments, other types) is kept as it stands.
class MimeAppsList {
public:
    explicit MimeAppsList(QByteArray text = {}) : m_text(std::move(text)) {}

    // The user's file: $XDG_CONFIG_HOME/mimeapps.list.
    static QString UserPath();
    // Reads the file; an absent or unreadable file is an empty list.
    static MimeAppsList Load(const QString &path);

    // The desktop entries chosen for a type in "[Default Applications]", first choice first.
    QStringList Defaults(const QString &type) const;
    // Takes the entry out of the type's choices (the line goes when none is left) and puts
    // "replacement" first when one is given. True when the text changed.
    bool ReplaceDefault(const QString &type, const QString &entry, const QString &replacement = QString());

    QByteArray text() const { return m_text; }

private:
    QByteArray m_text;
};

}  // namespace ondrel
