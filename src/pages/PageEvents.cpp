// The pages' events: tabs, the window's bars, the recovery entry and the blank page follow them.

#include "PageArea.h"

#include "BlankPage.h"
#include "PageRules.h"
#include "host/ZTWebBrowser.h"
#include "i18n/Messages.h"
#include "settings/TkrSettings.h"

#include <QUrl>

namespace ondrel {

void PageArea::attachHandlers(TkrWebBrowser *browser) {
    const auto self = [browser] { return browser; };
    browser->OnBeforeNavigate2 = [this, self](TZTBaseWB *, BeforeNavigateEvent &e) { onBeforeNavigate(self(), e); };
    browser->OnNavigateError = [this, self](TZTBaseWB *, NavigateErrorEvent &e) { onNavigateError(self(), e); };
    browser->OnDocumentComplete = [this, self](TZTBaseWB *, bool top, const QString &url) { onDocumentComplete(self(), top, url); };
    browser->OnTitleChange = [this, self](TZTBaseWB *, const QString &title) { onTitleChange(self(), title); };
    browser->OnStatusTextChange = [this, self](TZTBaseWB *, const QString &text) { onStatusText(self(), text); };
    browser->OnProgressChange = [this, self](TZTBaseWB *, int, int) { onProgress(self()); };
    browser->OnSetSecureLockIcon = [this, self](TZTBaseWB *, int state) {
        if (IsActivePage(self())) Q_EMIT activeSecureLock(state);
    };
    browser->OnCommandStateChange = [this, self](TZTBaseWB *, int, bool) { onCommandState(self()); };
    browser->OnFavIconChanged = [this, self](TZTAdvBrowser *, const QIcon &) { onFavIcon(self()); };
    browser->OnRSSFeedDiscovery = [this, self](TZTAdvBrowser *, bool found) { onFeedFound(self(), found); };
    browser->OnNewWindow3 = [this, self](TZTBaseWB *, NewWindowEvent &e) { onNewWindow(self(), e); };
    browser->OnWindowClosing = [this, self](TZTBaseWB *, bool child, bool &cancel) { onWindowClosing(self(), child, cancel); };
    browser->OnCloseQuery = [this, self](TZTCustomWB *) {
        if (const int index = IndexOf(self()); index >= 0) ClosePageAt(index, false);
        return false;
    };
    browser->OnDownloadBegin = [this](TZTBaseWB *) { Q_EMIT loadingChanged(); };
    browser->OnDownloadComplete = [this](TZTBaseWB *) { Q_EMIT loadingChanged(); };
    browser->OnFullScreen = [this, self](TZTBaseWB *, bool on, bool &accept) {
        // Only the page in view may fill the screen.
        if (on && !IsActivePage(self())) return;
        Q_EMIT pageFullScreenRequested(self(), on, &accept);
    };
}

void PageArea::onBeforeNavigate(TkrWebBrowser *browser, BeforeNavigateEvent &event) {
    TPageRec *rec = m_model.recordOf(browser);
    if (!rec) return;
    const QString address = event.url.toString();
    rec->NavigateErrorCode = 0;
    if (!event.topLevel) return;
    rec->topComplete = false;
    rec->framesComplete = 0;
    rec->blankWritten = false;
    if (address.startsWith(QLatin1String("about:"), Qt::CaseInsensitive)) return;
    m_settings.CountSearchSource(address);
}

void PageArea::onNavigateError(TkrWebBrowser *browser, NavigateErrorEvent &event) {
    // The engine reports failures of the top-level document only.
    if (TPageRec *rec = m_model.recordOf(browser)) {
        rec->NavigateErrorCode = event.statusCode != 0 ? event.statusCode : -1;
        rec->loadRequested = false;
    }
    Q_EMIT loadingChanged();
}

void PageArea::writeBlankPage(TkrWebBrowser *browser) {
    const QString html = BlankPageHtml(m_settings.SearchEngine(), m_settings.VendorHomePage(),
                                       m_settings.BlockedContentTotal(), m_settings.PopupsBlocked());
    QString literal = html;
    literal.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('`'), QStringLiteral("\\`"));
    literal.replace(QStringLiteral("${"), QStringLiteral("\\${"));
    browser->Engine()->RunIsolatedScript(
        QStringLiteral("if (document.location.href === 'about:blank' && document.body) document.body.innerHTML = `%1`;")
            .arg(literal));
}

void PageArea::onDocumentComplete(TkrWebBrowser *browser, bool topLevel, const QString &url) {
    const int index = IndexOf(browser);
    if (index < 0) return;
    TPageRec &rec = *m_model.at(index);
    if (topLevel) {
        rec.topComplete = true;
        rec.loadRequested = false;
    }
    else ++rec.framesComplete;
    if (topLevel && browser->LocationURL().isEmpty()) {
        // The page's only navigation ended without a document (it became a download): the page
        // becomes an idle blank page instead of waiting at its loading text.
        browser->Navigate(QStringLiteral("about:blank"));
        return;
    }
    if (topLevel && !IsAboutBlank(url)) Q_EMIT recoveryEntryDue();
    if (!IsPageLocked(browser)) {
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
    Q_EMIT memoryTrimDue();
    if (topLevel) Q_EMIT documentComplete(index, url);
    if (topLevel && IsBlankPage(browser)) {
        if (!rec.blankWritten) {
            rec.blankWritten = true;
            writeBlankPage(browser);
        }
        setImage(index, IsPageLocked(browser) ? kImageLocked : kImageIdle);
        setTabText(index, QStringLiteral("about:blank"));
        setWindowTitleOf(browser, QStringLiteral("about:blank"));
        if (IsActivePage(browser)) Q_EMIT activeBlankPageShown();
        return;
    }
    if (!IsActivePage(browser)) return;
    Q_EMIT activeFeedFound(browser->FeedFound());
    Q_EMIT activeAddressChanged(DisplayAddress(browser->CurrentURL()), true);
}

void PageArea::onTitleChange(TkrWebBrowser *browser, const QString &title) {
    const int index = IndexOf(browser);
    if (index < 0) return;
    const QString shown = title.isEmpty() ? ShownTitle(browser) : title;
    setWindowTitleOf(browser, shown);
    setTabText(index, TabTextForTitle(shown, m_settings.TabsMaxWidth()));
    Q_EMIT pageTitleChanged(index, title);
    if (!IsActivePage(browser)) return;
    Q_EMIT activeTitleChanged(shown);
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
    ShowProgressIcon(browser, browser->Progress());
    if (IsActivePage(browser)) Q_EMIT activeProgress(browser->Progress());
}

void PageArea::onCommandState(TkrWebBrowser *browser) {
    if (IsActivePage(browser)) Q_EMIT activeCommandState(browser->CanGoBack(), browser->CanGoForward());
}

void PageArea::onFavIcon(TkrWebBrowser *browser) {
    m_model.iconChanged(IndexOf(browser));
    if (IsActivePage(browser)) Q_EMIT activeIconChanged(browser->FavIcon());
}

void PageArea::onFeedFound(TkrWebBrowser *browser, bool found) {
    if (IsActivePage(browser)) Q_EMIT activeFeedFound(found);
}

void PageArea::onNewWindow(TkrWebBrowser *browser, NewWindowEvent &event) {
    const int opener = IndexOf(browser);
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
    event.openIn = target->Engine();
    setTabText(index, Msg("CKR_LoadingDoc"));
}

void PageArea::onWindowClosing(TkrWebBrowser *browser, bool isChildWindow, bool &cancel) {
    if (isChildWindow || IndexOf(browser) < 0) return;
    cancel = true;
    PostClosePage(browser, CloseMode::CountBlockedPopup);
}

}  // namespace ondrel
