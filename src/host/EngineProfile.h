#pragma once

#include "host/Downloads.h"
#include "host/Logins.h"
#include "host/Permissions.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QUrl;
class QWebEngineProfile;
class QWidget;

namespace ondrel {

class ContentInterceptor;
class RequestFilter;
class TkrWebBrowser;
class TZTBaseWB;

// Makes the browser host of a new page; the page list owns what it returns.
using PageHostFactory = std::function<TkrWebBrowser *(QWidget *parent)>;

// The engine's profile as the program uses it: one per process, made at the program's entry.
// It carries what all pages share: the custom schemes, the user agent and, as they come, the
// request interceptors, the proxy and the add-ons. Nothing outside the host names the engine.
class EngineProfile {
public:
    // The program's own schemes; must run before the application object exists.
    static void RegisterSchemes();
    // The engine profile every page of the process uses: cookies, site storage and the HTTP
    // cache live on disk under the user's data and cache folders, so logins and cached pages
    // survive a restart. Made on first use; the application object deletes it at exit.
    static QWebEngineProfile *SharedProfile();
    // Ends the shared profile while the engine still runs, so that it writes what it holds
    // (cookies above all) to disk; call when no page is left, before the application ends.
    static void ReleaseSharedProfile();
    // Above this many page processes, pages of a site share the processes the site has; pages
    // of different sites never share one. 0 leaves the number to the engine. Takes effect
    // only before the engine starts.
    static void LimitRendererProcesses(int limit);

    // The proxy of the engine's traffic for the whole run; the engine takes it when it starts,
    // so this must run before (later calls change nothing). The system's settings, a direct
    // connection, or one server ("http://host:port", "socks5://host:port") with the hosts that
    // bypass it (patterns separated by ";", "<local>" for names without a dot). The server and
    // the patterns must hold no blanks; a proxy given in QTWEBENGINE_CHROMIUM_FLAGS wins.
    enum class ProxyKind { System, Direct, Server };
    static void SetStartProxy(ProxyKind kind, const QString &server = {}, const QString &bypass = {});
    // The environment for starting the program again: as this process's, but with the engine's
    // switches as they were before SetStartProxy, so that the new process takes its own choice.
    static QProcessEnvironment RestartEnvironment();

    // The engine's version for people: Qt WebEngine's and the Chromium it is built on.
    static QString EngineVersion();

    EngineProfile();
    ~EngineProfile();
    EngineProfile(const EngineProfile &) = delete;
    EngineProfile &operator=(const EngineProfile &) = delete;

    // Adds or removes the program's product token in the user agent of every page.
    void ApplyUserAgent(bool addProductToken);
    QString userAgent() const;

    // Page hosts on this profile.
    PageHostFactory pageHostFactory() const;

    QWebEngineProfile *profile() const { return m_profile; }

    // Every download of the profile's pages goes through this handler.
    DownloadHandler &downloads() { return m_downloads; }

    // Who answers the pages' HTTP and proxy logins; without one, every login is cancelled.
    void setLoginAsker(LoginAsker asker) { m_loginAsker = std::move(asker); }
    const LoginAsker &loginAsker() const { return m_loginAsker; }

    // The remembered answers the pages made by the factory use (none: every request is asked).
    void setPermissionMemory(PermissionMemory *memory) { m_permissions = memory; }

    // The content filter: every http and https request of the pages passes it; none: nothing
    // is filtered.
    void setRequestFilter(RequestFilter *filter);
    // A script of the program's own world, run in every document and frame of the pages as it
    // is created; replaces the script of the same name, an empty source removes it.
    void setDocumentScript(const QString &name, const QString &source);
    // The add-ons that every page's documents run (in a world of their own, on the addresses
    // their match patterns take); replaces the add-ons given before.
    struct AddOn {
        QString name;
        QString source;
        QStringList matches;
        enum RunAt { DocumentStart, DocumentEnd, DocumentIdle } runAt = DocumentEnd;
    };
    void setAddOns(const QList<AddOn> &addOns);
    // Shift + right click on an image in a page: the handler gets the image's address and
    // answers whether it took the click (then no context menu shows).
    using ImageClickHandler = std::function<bool(const QString &imageUrl)>;
    void setImageShiftClickHandler(ImageClickHandler handler) { m_imageShiftClick = std::move(handler); }
    // Ctrl + left click on an image in a page: the handler gets the page and the image's address.
    using ImageCtrlClickHandler = std::function<void(TZTBaseWB *page, const QString &imageUrl)>;
    void setImageCtrlClickHandler(ImageCtrlClickHandler handler) { m_imageCtrlClick = std::move(handler); }

    // The security zone of an address (0 local machine to 4 restricted sites); the pages made
    // by the factory apply their zone's rules at each navigation. None: no page is restricted.
    using ZoneLookup = std::function<int(const QUrl &address)>;
    void setZoneLookup(ZoneLookup lookup) { m_zoneLookup = std::move(lookup); }

    // The traces the profile keeps, erased one kind at a time; the engine finishes each on its
    // own threads, before any request made after the call. The HTTP cache's entries (cookies stay):
    void ClearHttpCache();
    // Whether the cache was cleared within the last ten seconds: the engine renews its network
    // service meanwhile, and a load started then can stall (pages start such a load again).
    bool CacheClearedRecently() const;
    // Every cookie of every site, through the cookie store's own delete (the cache stays):
    void DeleteAllCookies();
    // The links the pages show as visited:
    void ClearVisitedLinks();

    // The program's object for an engine profile (the newest made for it), or null.
    static EngineProfile *For(const QWebEngineProfile *profile);

private:
    void ensureInterceptor();

    QWebEngineProfile *m_profile;
    DownloadHandler m_downloads;
    LoginAsker m_loginAsker;
    PermissionMemory *m_permissions = nullptr;
    std::unique_ptr<ContentInterceptor> m_interceptor;
    QMetaObject::Connection m_offlineConnection;
    ImageClickHandler m_imageShiftClick;
    ZoneLookup m_zoneLookup;
    ImageCtrlClickHandler m_imageCtrlClick;
    QElapsedTimer m_cacheCleared;
};

}  // namespace ondrel
