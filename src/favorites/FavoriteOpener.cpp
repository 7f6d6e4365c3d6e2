/*
 * Sorts each chosen entry into an address for the browser or a hand-off to the desktop, then opens
 * addresses in a new or the active page. Favorites entries are files and pass through classify,
 * which reads shortcut targets and filters out folders, programs, scripts, non-page files and
 * mail; history entries are addresses already and are checked only for local non-page files and
 * mail. Opening several at once skips the per-entry new-page choice and hands the whole list to
 * the page area.
 */
#include "FavoriteOpener.h"

#include "favorites/ShellFolder.h"
#include "host/ZTWebBrowser.h"
#include "pages/PageArea.h"
#include "settings/TkrSettings.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace ondrel {

namespace {

// Matches anywhere in the target, not only at its start.
bool isScript(const QString &target) { return target.contains(QLatin1String("javascript:"), Qt::CaseInsensitive); }
bool isMail(const QString &target) { return target.contains(QLatin1String("mailto:"), Qt::CaseInsensitive); }

QUrl asUrl(const QString &pathOrUrl) {
    // An absolute path becomes a file URL; anything else is parsed as an address.
    if (QFileInfo(pathOrUrl).isAbsolute()) return QUrl::fromLocalFile(pathOrUrl);
    return QUrl(pathOrUrl);
}

// A local file address (a path or file://) whose file is not a page.
bool isLocalNonPage(const QString &target) {
    const bool local = target.startsWith(QLatin1Char('/')) || target.startsWith(QLatin1String("file://"), Qt::CaseInsensitive);
    if (!local) return false;
    const QString path = target.startsWith(QLatin1Char('/')) ? target : QUrl(target).toLocalFile();
    // A file without a suffix counts as a page: /docs/readme stays in the browser, while
    // /docs/a.pdf goes to the desktop when pdf is not a page type.
    return !Shortcut::IsPageType(path) && !QFileInfo(path).suffix().isEmpty();
}

}  // namespace

FavoriteOpener::FavoriteOpener(PageArea &pages, TkrSettings &settings)
    : m_pages(pages),
      m_settings(settings),
      m_shellOpen([](const QString &pathOrUrl) { QDesktopServices::openUrl(asUrl(pathOrUrl)); }) {}

QString FavoriteOpener::classify(const QString &path, bool runScripts) {
    const QFileInfo info(path);
    if (info.isDir()) {
        m_shellOpen(path);
        return QString();
    }
    if (!info.exists()) return QString();
    QString target;
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("desktop")) {
        target = Shortcut::Target(path);
        // A program, or a link to something that is not a page, is the desktop's to open.
        const QUrl url(target);
        // An empty scheme means the entry points at a program or bare path; the desktop then gets
        // the .desktop file itself, not its target.
        if (url.scheme().isEmpty() || (url.isLocalFile() && !Shortcut::IsPageType(url.toLocalFile()))) {
            m_shellOpen(path);
            return QString();
        }
    } else if (suffix == QLatin1String("url")) {
        target = Shortcut::Target(path);
        if (isScript(target)) {
            // A script runs only for a single open; when opening all, runScripts is false and the
            // entry is just dropped.
            if (runScripts) m_pages.OpenInActivePage(target, LoadKind::Navigate);
            return QString();
        }
    } else if (!Shortcut::IsPageType(path)) {
        m_shellOpen(path);
        return QString();
    }
    // A page file without a shortcut target opens as its own file URL.
    if (target.isEmpty()) target = QUrl::fromLocalFile(path).toString();
    if (isMail(target)) {
        m_shellOpen(target);
        return QString();
    }
    return target;
}

void FavoriteOpener::OpenFavorite(const QString &path, bool shift) {
    const QString target = classify(path, true);
    if (!target.isEmpty()) OpenTarget(target, Favorites, shift);
}

void FavoriteOpener::OpenAllFavorites(const QStringList &paths) {
    QStringList targets;
    for (const QString &path : paths) {
        const QString target = classify(path, false);
        if (!target.isEmpty()) targets << target;
    }
    if (targets.isEmpty()) return;
    focusActivePage();
    m_pages.OpenUrlList(targets);
}

void FavoriteOpener::OpenHistory(const QString &target, bool shift) {
    if (target.isEmpty()) return;
    if (isLocalNonPage(target) || isMail(target)) {
        m_shellOpen(target);
        return;
    }
    OpenTarget(target, History, shift);
}

void FavoriteOpener::OpenAllHistory(const QStringList &targets) {
    QStringList pages;
    for (const QString &target : targets) {
        if (isLocalNonPage(target) || isMail(target)) m_shellOpen(target);
        else if (!target.isEmpty()) pages << target;
    }
    if (pages.isEmpty()) return;
    focusActivePage();
    m_pages.OpenUrlList(pages);
}

void FavoriteOpener::OpenTarget(const QString &target, Source source, bool shift) {
    if (isMail(target)) {
        m_shellOpen(target);
        return;
    }
    focusActivePage();
    // The source's bit of OpenNewTab, reversed by Shift: with OpenNewTab 0b101 and History (bit
    // 2), a plain click opens a new page and Shift keeps it in the active one.
    const bool newPage = ((m_settings.OpenNewTab() >> int(source)) & 1) != int(shift);
    // With no active page the target opens in a new one whatever the bit says.
    if (newPage || !m_pages.ActivePageBrowser())
        m_pages.OpenPage(target, m_settings.AlwaysActiveNewPage(), LoadKind::Navigate, true);
    else m_pages.OpenInActivePage(target, LoadKind::Navigate);
}

void FavoriteOpener::focusActivePage() {
    if (TkrWebBrowser *browser = m_pages.ActivePageBrowser()) browser->setFocus();
}

}  // namespace ondrel
