// The pages' events: tabs, the window's bars, the recovery entry and the blank page follow them.

#include "PageArea.h"

#include "BlankPage.h"
#include "PageRules.h"
#include "host/ZTWebBrowser.h"
#include "i18n/Messages.h"
#include "settings/TkrSettings.h"

#include <QUrl>

namespace ondrel {

// Builds the event table for one page. Each handler captures the browser, so the shared handlers
// know which page fired, and ignores the sender argument. Handlers look the page up by browser on
// every event, because its index can change after the table is built.
HostEvents PageArea::pageEvents(TkrWebBrowser *browser) {
    HostEvents events;
    events.OnBeforeNavigate2 = [this, browser](TZTBaseWB *, BeforeNavigateEvent &e) { onBeforeNavigate(browser, e); };
    events.OnNavigateError = [this, browser](TZTBaseWB *, NavigateErrorEvent &e) { onNavigateError(browser, e); };
    events.OnDocumentComplete = [this, browser](TZTBaseWB *, bool top, const QString &url) {
        onDocumentComplete(browser, top, url);
    };
    events.OnTitleChange = [this, browser](TZTBaseWB *, const QString &title) { onTitleChange(browser, title); };
    events.OnStatusTextChange = [this, browser](TZTBaseWB *, const QString &text) { onStatusText(browser, text); };
    events.OnProgressChange = [this, browser](TZTBaseWB *, int, int) { onProgress(browser); };
    events.OnSetSecureLockIcon = [this, browser](TZTBaseWB *, int state) {
        if (IsActivePage(browser)) Q_EMIT activeSecureLock(state);
    };
    events.OnPrivacyImpactedStateChange = [this, browser](TZTBaseWB *, bool impacted) {
        if (IsActivePage(browser)) Q_EMIT activePrivacyImpacted(impacted);
    };
    events.OnCommandStateChange = [this, browser](TZTBaseWB *, int, bool) { onCommandState(browser); };
    events.OnFavIconChanged = [this, browser](TZTAdvBrowser *, const QIcon &) { onFavIcon(browser); };
    events.OnRSSFeedDiscovery = [this, browser](TZTAdvBrowser *, bool found) { onFeedFound(browser, found); };
    events.OnNewWindow3 = [this, browser](TZTBaseWB *, NewWindowEvent &e) { onNewWindow(browser, e); };
    events.OnWindowClosing = [this, browser](TZTBaseWB *, bool child, bool &cancel) { onWindowClosing(browser, child, cancel); };
    // A close query from the engine goes through the area's own close path with ClosePageAt, and
    // only while the page is still in the list. The handler then returns false.
    events.OnCloseQuery = [this, browser](TZTCustomWB *) {
        if (const int index = IndexOf(browser); index >= 0) ClosePageAt(index, false);
        return false;
    };
    events.OnDownloadBegin = [this](TZTBaseWB *) { Q_EMIT loadingChanged(); };
    // Besides the signal, the load tracker is told this browser's load ended, as the error path
    // does.
    events.OnDownloadComplete = [this, browser](TZTBaseWB *) {
        m_loads.loadEnded(browser);
        Q_EMIT loadingChanged();
    };
    events.OnFullScreen = [this, browser](TZTBaseWB *, bool on, bool &accept) {
        // Only the page in view may fill the screen.
        if (on && !IsActivePage(browser)) return;
        Q_EMIT pageFullScreenRequested(browser, on, &accept);
    };
    // Scripts may move and resize their page's child window, clamped into the area; the window
    // then has a normal placement and a red frame. Without child windows nothing moves.
    const auto form = [this, browser] { return childFormAt(IndexOf(browser)); };
    events.OnWindowMoveTo = [form](TZTBaseWB *, int left, int top) {
        if (TkrMDIForm *f = form()) f->scriptMoveTo(left, top);
    };
    events.OnWindowMoveBy = [form](TZTBaseWB *, int dx, int dy) {
        if (TkrMDIForm *f = form()) f->scriptMoveBy(dx, dy);
    };
    events.OnWindowResizeTo = [form](TZTBaseWB *, int width, int height) {
        if (TkrMDIForm *f = form()) f->scriptResizeTo(width, height);
    };
    events.OnWindowResizeBy = [form](TZTBaseWB *, int dx, int dy) {
        if (TkrMDIForm *f = form()) f->scriptResizeBy(dx, dy);
    };
    return events;
}

void PageArea::onBeforeNavigate(TkrWebBrowser *browser, BeforeNavigateEvent &event) {
    TPageRec *rec = m_model.recordOf(browser);
    if (!rec) return;
    const QString address = event.url.toString();
    // Every navigation, frames included, clears the last error code.
    rec->NavigateErrorCode = 0;
    // Frame navigations stop here, so the completion state below tracks the top-level document
    // only.
    if (!event.topLevel) return;
    rec->topComplete = false;
    rec->framesComplete = 0;
    // Cleared so the blank-page content is written again when the next top-level about:blank
    // completes (see onDocumentComplete).
    rec->blankWritten = false;
    if (!event.cancel && IsActivePage(browser)) Q_EMIT activeNavigating(address);
    // about: addresses are not counted as a search source.
    if (address.startsWith(QLatin1String("about:"), Qt::CaseInsensitive)) return;
    m_settings.CountSearchSource(address);
}

void PageArea::onNavigateError(TkrWebBrowser *browser, NavigateErrorEvent &event) {
    // The engine reports failures of the top-level document only.
    if (TPageRec *rec = m_model.recordOf(browser)) {
        // A status code of 0 is stored as -1, so a failure never reads as 0, which
        // PageAvailableOffline treats as no error. For example, 404 is kept as 404, and 0 becomes
        // -1.
        rec->NavigateErrorCode = event.statusCode != 0 ? event.statusCode : -1;
        rec->loadRequested = false;
    }
    // The tracker and the signal are updated even when the browser has no record.
    m_loads.loadEnded(browser);
    Q_EMIT loadingChanged();
}

void PageArea::writeBlankPage(TkrWebBrowser *browser) {
    const QString html = BlankPageHtml(m_settings.SearchEngine(), m_settings.VendorHomePage(), m_settings.BlockedContentTotal(),
                                       m_settings.PopupsBlocked());
    QString literal = html;
    // Backslashes are escaped first, so the backslashes added for backticks are not doubled again.
    // For example, a`b becomes a\`b. Escaping backticks and ${ keeps the HTML from ending the
    // JavaScript template literal or starting an interpolation.
    literal.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('`'), QStringLiteral("\\`"));
    literal.replace(QStringLiteral("${"), QStringLiteral("\\${"));
    // The script writes only while the document is still about:blank and has a body, so a page
    // that has moved on is left alone.
    browser->Engine()->RunIsolatedScript(
        QStringLiteral("if (document.location.href === 'about:blank' && document.body) document.body.innerHTML = `%1`;")
            .arg(literal));
}

void PageArea::onDocumentComplete(TkrWebBrowser *browser, bool topLevel, const QString &url) {
    const int index = IndexOf(browser);
    if (index < 0) return;
    TPageRec &rec = *m_model.at(index);
    // Top-level completion sets topComplete and ends the requested load. Frame completions only
    // add to framesComplete.
    if (topLevel) {
        rec.topComplete = true;
        rec.loadRequested = false;
    } else ++rec.framesComplete;
    if (topLevel && browser->LocationURL().isEmpty()) {
        // The page's only navigation ended without a document (it became a download): the page
        // becomes an idle blank page instead of waiting at its loading text.
        browser->Navigate(QStringLiteral("about:blank"));
        return;
    }
    // Only real documents, not about:blank, produce a recovery entry.
    if (topLevel && !IsAboutBlank(url)) Q_EMIT recoveryEntryDue();
    // A locked page keeps its tab text and progress icon unchanged here.
    if (!IsPageLocked(browser)) {
        // A tab still showing the loading text set by onNewWindow is the sign that no title has
        // arrived yet.
        const bool loadingText = TabText(index) == Msg("CKR_LoadingDoc");
        if (topLevel && !IsAboutBlank(browser->LocationURL())) {
            ShowProgressIcon(browser, 100);
            // A navigation that brought no new document (a download) leaves the title unchanged:
            // the tab shows it again.
            if (loadingText) {
                const QString shown = ShownTitle(browser);
                setTabText(index, TabTextForTitle(shown, m_settings.TabsMaxWidth()));
                setWindowTitleOf(browser, shown);
            }
        } else if (loadingText) {
            setTabText(index, QStringLiteral("about:blank"));
        }
    }
    // Emitted on every completion, frames included.
    Q_EMIT memoryTrimDue();
    if (topLevel) Q_EMIT documentComplete(index, url);
    if (topLevel && IsBlankPage(browser)) {
        // The blank page is written once per top-level navigation; onBeforeNavigate resets the
        // flag.
        if (!rec.blankWritten) {
            rec.blankWritten = true;
            writeBlankPage(browser);
        }
        // On a blank page, the gauge shows locked or idle instead of the complete state.
        setImage(index, IsPageLocked(browser) ? kImageLocked : kImageIdle);
        setTabText(index, QStringLiteral("about:blank"));
        setWindowTitleOf(browser, QStringLiteral("about:blank"));
        if (IsActivePage(browser)) Q_EMIT activeBlankPageShown();
        return;
    }
    // The remaining updates concern the window's bars, so only the active page sends them.
    if (!IsActivePage(browser)) return;
    Q_EMIT activeFeedFound(browser->FeedFound());
    Q_EMIT activeAddressChanged(DisplayAddress(browser->CurrentURL()), true);
}

void PageArea::onTitleChange(TkrWebBrowser *browser, const QString &title) {
    const int index = IndexOf(browser);
    if (index < 0) return;
    // An empty title falls back to ShownTitle for the window and the tab. pageTitleChanged still
    // receives the title as the engine sent it, which may be empty.
    const QString shown = title.isEmpty() ? ShownTitle(browser) : title;
    setWindowTitleOf(browser, shown);
    setTabText(index, TabTextForTitle(shown, m_settings.TabsMaxWidth()));
    Q_EMIT pageTitleChanged(index, title);
    if (!IsActivePage(browser)) return;
    Q_EMIT activeTitleChanged(shown);
    // The address is reported with false here, while a completed document reports it with true.
    if (!IsAboutBlank(browser->LocationURL())) Q_EMIT activeAddressChanged(DisplayAddress(browser->CurrentURL()), false);
}

void PageArea::onStatusText(TkrWebBrowser *browser, const QString &text) {
    if (!IsActivePage(browser)) return;
    if (m_settings.DisableStatusBarTextEffect() && !text.isEmpty()) {
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty() || !text.contains(QLatin1Char(':'))) return;
    }
    Q_EMIT activeStatusText(text);
}

void PageArea::onProgress(TkrWebBrowser *browser) {
    // The progress icon is updated for every page; the signal goes out for the active page only.
    ShowProgressIcon(browser, browser->Progress());
    if (IsActivePage(browser)) Q_EMIT activeProgress(browser->Progress());
}

void PageArea::onCommandState(TkrWebBrowser *browser) {
    if (IsActivePage(browser)) Q_EMIT activeCommandState(browser->CanGoBack(), browser->CanGoForward());
}

void PageArea::onFavIcon(TkrWebBrowser *browser) {
    // For a browser not in the list, IndexOf gives -1, and iconChanged then notifies nothing.
    m_model.iconChanged(IndexOf(browser));
    if (IsActivePage(browser)) Q_EMIT activeIconChanged(browser->FavIcon());
}

void PageArea::onFeedFound(TkrWebBrowser *browser, bool found) {
    if (IsActivePage(browser)) Q_EMIT activeFeedFound(found);
}

void PageArea::onNewWindow(TkrWebBrowser *browser, NewWindowEvent &event) {
    const int opener = IndexOf(browser);
    // Pages the list no longer holds, or any opening while m_stopOpening is set, cancel the new
    // window.
    if (opener < 0 || m_stopOpening) {
        event.cancel = true;
        return;
    }
    NewWindowRequest request;
    request.openerUrl = browser->LocationURL();
    request.requestedUrl = event.url.toString();
    request.openerIsActive = IsActivePage(browser);
    request.userGesture = event.userInitiated;
    request.overrideKey = event.overrideKey;
    request.commandOpen = browser->CommandOpen();
    request.recentInput = browser->RecentInputRecord();
    // Without a new-window service, only user-initiated windows open, and the model counts the
    // refused ones as blocked pop-ups.
    const bool allowed = m_services.newWindows ? m_services.newWindows->AllowNewWindow(request) : request.userGesture;
    if (!allowed) {
        event.cancel = true;
        if (!m_services.newWindows) m_model.countBlockedPopup();
        return;
    }
    // Right after the opener (or last, without CreateBeside); brought to the front only when
    // every new page is.
    const int index = NewPage(opener + 1);
    TkrWebBrowser *target = BrowserAt(index);
    InheritPageSettings(browser, target);
    // The new window's content is loaded into the new page's engine instead of a window of its
    // own.
    event.openIn = target->Engine();
    // This loading text is what onDocumentComplete compares against until a title replaces it.
    setTabText(index, Msg("CKR_LoadingDoc"));
}

// A script closing its page's top-level window is cancelled in the engine, and the page is closed
// later through PostClosePage. CloseMode::CountBlockedPopup makes approveClose count it as a
// blocked pop-up. Child windows and pages not in the list are left to the engine.
void PageArea::onWindowClosing(TkrWebBrowser *browser, bool isChildWindow, bool &cancel) {
    if (isChildWindow || IndexOf(browser) < 0) return;
    cancel = true;
    PostClosePage(browser, CloseMode::CountBlockedPopup);
}

}  // namespace ondrel
