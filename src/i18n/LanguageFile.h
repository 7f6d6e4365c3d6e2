#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace ondrel {

// A language file held in memory. Language files are UTF-8; a file that is not valid UTF-8 was
// written in the code page of its language (its "PrimaryLanguageID" and "SublanguageID"; Western
// when it names none) and is read in that code page. The rules:
// - lines end at carriage returns and line feeds and are never trimmed;
// - an empty line, or one starting with ";", is skipped;
// - "[name]" opens a section named by the text between the brackets, blanks included; lines
//   before the first section are dropped;
// - any other line is name "=" value (both sides kept as they are); without "=" the name is empty;
// - section and name look-ups ignore letter case and the first match wins.
// A file that is missing or cannot be read is empty, so every look-up yields its default. So is a
// file with a line longer than kMaxLineLength or more than kMaxLines lines: no language file
// comes near either, and texts that long would only stall the windows that show them.
class LanguageFile {
public:
    static constexpr qsizetype kMaxLineLength = 16 * 1024;
    static constexpr qsizetype kMaxLines = 100'000;

    struct Line {
        QString name;
        QString value;
    };

    LanguageFile() = default;
    static LanguageFile parse(const QByteArray &bytes);
    static LanguageFile load(const QString &path);

    bool hasSection(const QString &section) const;
    // The value of the first line of that name in the first section of that name, or fallback.
    QString value(const QString &section, const QString &name, const QString &fallback = QString()) const;
    bool contains(const QString &section, const QString &name) const;
    // The names of the section's lines in file order, as written.
    QStringList names(const QString &section) const;
    QList<Line> lines(const QString &section) const;
    QStringList sectionNames() const;

    // A value of the "Info" section as the system's profile-string reader gives it: names and
    // values without surrounding blanks, one pair of quotes around a value dropped, at most
    // 2047 characters.
    QString infoValue(const QString &name) const;
    // A whole number from "Info", or -1 when absent or not a number.
    int infoNumber(const QString &name) const;

    // Why the file's content was not taken (a bound it exceeds); empty when it was.
    QString refusal() const { return m_refusal; }

private:
    struct Section {
        QString name;
        QList<Line> lines;
    };
    static LanguageFile parseText(const QString &text);
    const Section *find(const QString &section) const;

    QList<Section> m_sections;
    QStringList m_rawLines;  // for the profile-string reading of "Info"
    QString m_refusal;
};

}  // namespace ondrel
