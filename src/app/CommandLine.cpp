#include "CommandLine.h"

#include <algorithm>

namespace ondrel::CommandLine {

namespace {

bool isSeparator(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }

}  // namespace

QString rawCommandLine(const QStringList &arguments) {
    QStringList parts;
    for (const QString &argument : arguments) {
        const bool needsQuotes =
            argument.isEmpty() || std::any_of(argument.begin(), argument.end(), [](QChar c) { return c.unicode() <= 32; });
        parts << (needsQuotes ? QLatin1Char('"') + argument + QLatin1Char('"') : argument);
    }
    // A blank after the last argument, as a typed command line has, so that a final "-new"
    // still stands between blanks.
    return parts.join(QLatin1Char(' ')) + (arguments.size() > 1 ? QStringLiteral(" ") : QString());
}

bool NewInstanceRequested(const QString &raw) {
    // Only the exact lower-case marker asks for a window of its own; another letter case is
    // handed over, and the running window removes the marker in any case before reading.
    if (raw.indexOf(QLatin1String(" -new "), 1, Qt::CaseSensitive) > 0) return true;
    QStringList arguments;
    return SplitCommandLine(raw, arguments) == 0;
}

QString CommandLineWithoutNew(const QString &raw) {
    QString text = raw;
    const QLatin1String marker(" -new ");
    for (qsizetype at = text.indexOf(marker, 0, Qt::CaseInsensitive); at >= 0; at = text.indexOf(marker, at, Qt::CaseInsensitive))
        text.replace(at, marker.size(), QLatin1Char(' '));
    return text;
}

int SplitCommandLine(const QString &text, QStringList &list) {
    qsizetype pos = 0;
    const qsizetype size = text.size();
    bool programPath = true;
    for (;;) {
        while (pos < size) {
            if (isSeparator(text.at(pos))) ++pos;
            else if (text.at(pos) == QLatin1Char('"') && pos + 1 < size && text.at(pos + 1) == QLatin1Char('"')) pos += 2;
            else break;
        }
        QString argument;
        while (pos < size && text.at(pos).unicode() > 32) {
            if (text.at(pos) == QLatin1Char('"')) {
                for (++pos; pos < size && text.at(pos) != QLatin1Char('"'); ++pos) argument += text.at(pos);
                if (pos < size) ++pos;  // the closing quote
            } else {
                argument += text.at(pos++);
            }
        }
        argument.truncate(kMaxArgumentLength);
        if (argument.isEmpty()) break;
        if (programPath) programPath = false;
        else list.append(argument);
    }
    return int(list.size());
}

}  // namespace ondrel::CommandLine
