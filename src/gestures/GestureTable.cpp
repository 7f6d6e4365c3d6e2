/*
 * Turns a recognised gesture path into a command. SplitCommaText parses the comma-text form a
 * gesture setting may take, and GestureMatches compares one setting with the path.
 * FindGestureCommand tries the twelve mouse-navigation settings in table order, and
 * GestureCommandName maps the result to a command name.
 */
#include "GestureTable.h"

#include "settings/TkrSettings.h"

#include <array>
#include <utility>

namespace ondrel {

namespace {

// Control characters and the space count as blanks; the null character does not.
bool isBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= ' '; }

// A quoted item starting at text[i] (a quote); i ends after the closing quote.
QString quotedItem(const QString &text, qsizetype &i) {
    QString item;
    for (++i; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('"')) {
            item += text.at(i);
        } else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
            item += QLatin1Char('"');
            ++i;
        } else {
            ++i;
            break;
        }
    }
    return item;
}

}  // namespace

QStringList SplitCommaText(const QString &text) {
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text.at(i))) ++i;
    while (i < n) {
        if (text.at(i) == QLatin1Char('"')) {
            items << quotedItem(text, i);
        } else {
            // An unquoted item ends at a blank or a comma, so 'DR RL' gives two items just as
            // 'DR,RL' does.
            const qsizetype start = i;
            while (i < n && !isBlank(text.at(i)) && text.at(i) != QLatin1Char(',')) ++i;
            items << text.mid(start, i - start);
        }
        while (i < n && isBlank(text.at(i))) ++i;
        if (i < n && text.at(i) == QLatin1Char(',')) {
            // A middle empty item, as in 'DR,,RL', comes from the next pass reading nothing before
            // the comma. Only a comma at the very end needs this extra item.
            if (i + 1 == n) items << QString();  // a trailing comma ends with an empty item
            ++i;
            while (i < n && isBlank(text.at(i))) ++i;
        }
    }
    return items;
}

bool GestureMatches(const QString &setting, const QString &path) {
    // Only the setting is upper-cased here, so the test matches a path in upper case, as the
    // recognizer produces. Without a comma there are no alternatives to try.
    if (setting.toUpper() == path) return true;
    if (!setting.contains(QLatin1Char(','))) return false;
    const QStringList items = SplitCommaText(setting);
    for (const QString &item : items)
        if (item.compare(path, Qt::CaseInsensitive) == 0) return true;
    return false;
}

std::optional<GestureCommand> FindGestureCommand(const TMouseNavigation &s, const QString &path) {
    // Built on each call from pointers into the settings, so it reflects their current values. The
    // order decides which command wins when two texts name the same path.
    const std::array<std::pair<const QString *, GestureCommand>, 12> table = {{
        {&s.GoBack, GestureCommand::GoBack},
        {&s.GoForward, GestureCommand::GoForward},
        {&s.Stop, GestureCommand::Stop},
        {&s.Refresh, GestureCommand::Refresh},
        {&s.CloseTab, GestureCommand::CloseTab},
        {&s.NewBlankTab, GestureCommand::NewBlankTab},
        {&s.DuplicateTab, GestureCommand::DuplicateTab},
        {&s.ViewSource, GestureCommand::ViewSource},
        {&s.PreviousTab, GestureCommand::PreviousTab},
        {&s.NextTab, GestureCommand::NextTab},
        {&s.LinkInNewTabInForeground, GestureCommand::LinkInForeground},
        {&s.LinkInNewTabInBackGround, GestureCommand::LinkInBackground},
    }};
    // An empty path never runs a command, even though an empty setting would equal it.
    if (path.isEmpty()) return std::nullopt;
    for (const auto &[text, command] : table)
        if (GestureMatches(*text, path)) return command;
    return std::nullopt;
}

QString GestureCommandName(GestureCommand command) {
    switch (command) {
    case GestureCommand::GoBack:
        return QStringLiteral("actView_GoTo_Back");
    case GestureCommand::GoForward:
        return QStringLiteral("actView_GoTo_Forward");
    case GestureCommand::Stop:
        return QStringLiteral("actView_StopCurrent");
    case GestureCommand::Refresh:
        return QStringLiteral("actView_RefreshCurrent");
    case GestureCommand::NewBlankTab:
        return QStringLiteral("actFile_New_BlankPage");
    case GestureCommand::DuplicateTab:
        return QStringLiteral("actFile_New_CurPage");
    case GestureCommand::ViewSource:
        return QStringLiteral("actView_ViewSource");
    case GestureCommand::PreviousTab:
        return QStringLiteral("actView_PreviousTab");
    case GestureCommand::NextTab:
        return QStringLiteral("actView_NextTab");
    // These three return an empty name; runGesture in the input filter handles them itself.
    case GestureCommand::CloseTab:
    case GestureCommand::LinkInForeground:
    case GestureCommand::LinkInBackground:
        break;
    }
    return QString();
}

}  // namespace ondrel
