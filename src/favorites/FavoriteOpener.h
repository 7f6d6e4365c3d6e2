#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace ondrel {

class PageArea;
class TkrSettings;

// The main window's rules for opening what a person chose in the favorites, links, history
// and external-tools menus, the links bar and the side-panel trees: pages open in the browser
// (in a new page or the active one, by the "OpenNewTab" bit and the Shift key), script
// addresses run in the active page, mail addresses, folders and other files go to the desktop.
class FavoriteOpener {
public:
    // The bits of "OpenNewTab" that tell where each source opens by default.
    enum Source { Favorites = 0, Search = 1, History = 2 };
    using ShellOpen = std::function<void(const QString &pathOrUrl)>;

    FavoriteOpener(PageArea &pages, TkrSettings &settings);
    // How files, folders and mail addresses are handed to the desktop (tests record them).
    void setShellOpen(ShellOpen open) { m_shellOpen = std::move(open); }

    // A favorites entry (file or folder) by its path.
    void OpenFavorite(const QString &path, bool shift);
    // Every entry of a level together; script addresses are skipped.
    void OpenAllFavorites(const QStringList &paths);
    // A history entry by its address.
    void OpenHistory(const QString &target, bool shift);
    void OpenAllHistory(const QStringList &targets);
    // An address from a favorites or history source.
    void OpenTarget(const QString &target, Source source, bool shift);

private:
    // What a favorites entry stands for: an address to open in the browser, or nothing when it
    // was handed to the desktop (or skipped).
    QString classify(const QString &path, bool runScripts);
    void focusActivePage();

    PageArea &m_pages;
    TkrSettings &m_settings;
    ShellOpen m_shellOpen;
};

}  // namespace ondrel
