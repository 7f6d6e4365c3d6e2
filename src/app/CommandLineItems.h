#pragma once

#include "common/RichUrl.h"

#include <QList>
#include <QStringList>

namespace ondrel {

class PageOpener;

// Turns command-line arguments into pages: Internet shortcuts (".url") and desktop links
// (".desktop", standing in for shell links) give their address, group files (".KRGrp") their
// pages, anything else is an address.
int CollectCommandLineItems(const QStringList &arguments, QList<TRichURLList> &items);
// One item opens alone in the foreground; several open as a list. Returns the items collected.
int OpenCommandLineItems(const QStringList &arguments, PageOpener &pages);
// The address a freedesktop link file points at (Type=Link: URL; Type=Application: the program).
QString ReadDesktopLink(const QString &path);

}  // namespace ondrel
