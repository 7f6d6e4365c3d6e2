/*
 * Turns command-line arguments into pages to open. Each argument is resolved first: a name ending
 * in .url (any case) is read as an Internet shortcut, one ending in .desktop or .lnk as a desktop
 * link, and any other passes unchanged. A result ending in .KRGrp is expanded into its group's
 * items, and any other non-empty result becomes one item holding only its address.
 * OpenCommandLineItems opens a single item on its own and hands two or more to the page list
 * together.
 */
#include "CommandLineItems.h"

#include "nav/UrlFunctions.h"
#include "common/PageOpener.h"
#include "favorites/GroupFile.h"
#include "platform/IniFile.h"

#include <QFileInfo>

namespace ondrel {

namespace {

bool hasExtension(const QString &argument, const char *extension) {
    return argument.endsWith(QLatin1String(extension), Qt::CaseInsensitive);
}

QString resolveArgument(const QString &argument) {
    if (hasExtension(argument, ".url")) return ReadInternetShortcut(argument);
    if (hasExtension(argument, ".desktop") || hasExtension(argument, ".lnk")) return ReadDesktopLink(argument);
    return argument;
}

}  // namespace

QString ReadDesktopLink(const QString &path) {
    const auto ini = IniFile::load(path, FileLimit::Shortcut);
    if (!ini) return QString();
    const QString section = QStringLiteral("Desktop Entry");
    const QString type = ini->value(section, QStringLiteral("Type"));
    if (type.compare(QLatin1String("Link"), Qt::CaseInsensitive) == 0) return ini->value(section, QStringLiteral("URL"));
    if (type.compare(QLatin1String("Application"), Qt::CaseInsensitive) == 0) {
        const QString exec = ini->value(section, QStringLiteral("Exec"));
        // Takes the first blank-separated word of Exec and drops its double quotes, so
        // Exec="/opt/a b/run" x gives /opt/a.
        return exec.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).remove(QLatin1Char('"'));
    }
    return QString();
}

int CollectCommandLineItems(const QStringList &arguments, QList<TRichURLList> &items) {
    for (const QString &argument : arguments) {
        const QString resolved = resolveArgument(argument);
        if (resolved.isEmpty()) continue;
        if (hasExtension(resolved, ".KRGrp")) items += GroupFile::readGroupFile(resolved);
        else items.append({QString(), resolved, QString()});
    }
    return int(items.size());
}

int OpenCommandLineItems(const QStringList &arguments, PageOpener &pages) {
    QList<TRichURLList> items;
    const int count = CollectCommandLineItems(arguments, items);
    // A lone item is restored from its page state when it has one and is otherwise navigated to;
    // an item with neither opens nothing but is still counted.
    if (count == 1) {
        const TRichURLList &item = items.first();
        if (!item.pageState.isEmpty()) pages.OpenPage(item, true, LoadKind::Restore, false);
        else if (!item.url.isEmpty()) pages.OpenPage(item, true, LoadKind::Navigate, false);
    } else if (count > 1) {
        pages.OpenPageList(items);
    }
    return count;
}

}  // namespace ondrel
