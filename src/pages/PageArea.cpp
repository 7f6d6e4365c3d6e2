// The pages: opening, loading, locking and closing them on the page list.

#include "PageArea.h"

#include "PageRules.h"
#include "common/StartupTrace.h"
#include "dialogs/Questions.h"
#include "host/PageState.h"
#include "host/ZTWebBrowser.h"
#include "i18n/Messages.h"
#include "nav/UrlFunctions.h"
#include "settings/TkrSettings.h"

#include <algorithm>
#include <optional>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QUrl>

namespace ondrel {

namespace {

const QString kCaption = QStringLiteral("Ondrel");
// While a list of pages opens, the page area is drawn at most this often: drawing it after each
// page cost as much as making the page.
constexpr int kListDrawMs = 100;

// Counts the depth of a scope in the given counter.
struct Depth {
    int &depth;
    explicit Depth(int &d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
};

// Suspends drawing of a widget until the scope ends.
struct NoDrawing {
    QWidget *widget;
    bool before;
    explicit NoDrawing(QWidget *w) : widget(w), before(w->updatesEnabled()) { widget->setUpdatesEnabled(false); }
    ~NoDrawing() { widget->setUpdatesEnabled(before); }
};

// Lets the widget be drawn now and then while drawing is suspended: at most once in the period.
class SeldomDrawing {
public:
    SeldomDrawing(QWidget *widget, int periodMs) : m_noDrawing(widget), m_periodMs(periodMs) { m_sinceDrawn.start(); }
    // Runs the events waiting, with drawing among them when the period is over.
    void processEvents() {
        const bool draw = m_noDrawing.before && m_sinceDrawn.hasExpired(m_periodMs);
        if (draw) {
            m_noDrawing.widget->setUpdatesEnabled(true);
            m_sinceDrawn.restart();
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (draw) m_noDrawing.widget->setUpdatesEnabled(false);
    }

private:
    NoDrawing m_noDrawing;
    int m_periodMs;
    QElapsedTimer m_sinceDrawn;
};

}  // namespace

// ---- page area ----

PageArea::PageArea(TkrSettings &settings, Questions &questions, bool childWindows, Services services, QWidget *parent)
    : QWidget(parent),
      m_settings(settings),
      m_questions(questions),
      m_services(std::move(services)),
      m_model(settings, questions),
      m_views(std::make_unique<PageViews>(m_model, settings, childWindows, this)),
      m_loads({[this] { return ActivePageBrowser(); }, [this] { return m_stopOpening; },
               [this] { return m_settings.LoadPagesWhenShown(); },
               [this](TkrWebBrowser *browser, const QString &stateText) { showParkedPage(browser, stateText); }}) {
    // The views follow the model first; then the area acts on the change.
    connect(&m_model, &PageListModel::changed, this, &PageArea::onModelChanged);
    connect(m_views.get(), &PageViews::closeRequested, this,
            [this](TkrWebBrowser *browser) { PostClosePage(browser, CloseMode::AskIfLocked); });
    m_views->setLeaveDocument([this](TkrWebBrowser *browser, std::function<void()> left) { leaveDocument(browser, left); });
    connect(m_views.get(), &PageViews::tabMoved, this, &PageArea::onActivePageChanged);
    connect(m_views.get(), &PageViews::itemsDropped, this, &PageArea::itemsDropped);
    connect(m_views.get(), &PageViews::tabHovered, this, &PageArea::tabHovered);
    // Blank pages show their texts in the language in effect.
    if (MessageTable *table = InstalledMessageTable()) connect(table, &MessageTable::changed, this, &PageArea::rewriteBlankPages);
    // A new title length cuts the titles shown now, not only the next ones.
    connect(&m_settings, &TkrSettings::settingChanged, this, [this](const QString &, const QString &name) {
        if (name != QLatin1String("TabsMaxWidth")) return;
        for (int i = 0; i < PageCount(); ++i) {
            const TkrWebBrowser *browser = BrowserAt(i);
            const QString text = TabText(i);
            if (!browser || text == Msg("CKR_LoadingDoc") || text == QLatin1String("about:blank")) continue;
            setTabText(i, TabTextForTitle(ShownTitle(browser), m_settings.TabsMaxWidth()));
        }
    });
}

void PageArea::rewriteBlankPages() {
    for (int i = 0; i < PageCount(); ++i)
        if (TkrWebBrowser *browser = BrowserAt(i); IsBlankPage(browser)) writeBlankPage(browser);
}

PageArea::~PageArea() {
    DestroyAllPages();
    // The views go now, and with them the pages still waiting for the event loop, before the
    // engine's profile.
    m_views.reset();
}

void PageArea::onModelChanged(const PageChange &change) {
    if (change.kind != PageChange::Activated) return;
    startParkedLoadOfActivePage();
    if (!m_batch) onActivePageChanged();
}

void PageArea::onActivePageChanged() {
    const int active = ActivePageIndex();
    // Only the active page may take the input focus by itself.
    for (int i = 0; i < m_model.count(); ++i) BrowserAt(i)->Engine()->SetFocusOnNavigation(i == active && !m_stopOpening);
    Q_EMIT activePageChanged();
}

// ---- access ----

QString PageArea::TabText(int index) const {
    const TPageRec *rec = PageAt(index);
    return rec ? rec->tabText : QString();
}

int PageArea::ImageIndex(int index) const {
    const TPageRec *rec = PageAt(index);
    return rec ? rec->imageIndex : -1;
}

QString PageArea::pageUrl(int index) const {
    const TPageRec *rec = PageAt(index);
    return rec ? AddressOf(*rec) : QString();
}

bool PageArea::IsPageAvailableOffline(int index) const {
    const TPageRec *rec = PageAt(index);
    return rec && PageAvailableOffline(*rec);
}

int PageArea::PageMark(int index) const {
    const TPageRec *rec = PageAt(index);
    return rec ? rec->markColor : -1;
}

QString PageArea::ShownTitle(const TkrWebBrowser *browser) const {
    const int index = IndexOf(browser);
    if (index < 0) return QString();
    if (!browser->LastTitle().isEmpty() || IsBlankPage(browser)) return browser->LastTitle();
    const QString url = pageUrl(index);
    return IsAboutBlank(url) ? QString() : DisplayAddress(url);
}

QWidget *PageArea::viewAt(int index) const {
    const TkrWebBrowser *browser = BrowserAt(index);
    return browser ? browser->Engine()->widget() : nullptr;
}

bool PageArea::IsLoading() const {
    for (int i = 0; i < m_model.count(); ++i)
        if (PageAt(i)->loadRequested || BrowserAt(i)->Busy()) return true;
    return false;
}

QString PageArea::DisplayAddress(const QString &url) { return ReadableAddress(url); }

// ---- creating pages ----

int PageArea::NewPage(int position) {
    const bool activates = m_settings.AlwaysActiveNewPage() || m_model.count() == 0;
    const int index = addPage(position);
    if (activates) onActivePageChanged();
    Q_EMIT pageCountChanged(PageCount());
    return index;
}

int PageArea::addPage(int position) {
    qCDebug(lcTrace) << "page create" << m_model.count();
    Depth batch(m_batch);
    // The host waits inside the area until the views take it into its holder, as the model
    // takes the page in.
    TkrWebBrowser *browser = m_services.hostFactory(this);
    browser->ApplyPageDefaults(quint32(m_settings.DownloadAndExecution()));
    browser->SetShowScriptError(false);
    if (m_services.favIconStarter) browser->SetFavIconFetchStarter(m_services.favIconStarter);
    browser->SetFeedPageGenerator(m_services.feedGenerator);
    browser->SetExternalCommandHandler(m_services.externalCommands);
    m_latest = browser;
    browser->SetEvents(pageEvents(browser));
    auto rec = std::make_unique<TPageRec>();
    rec->Browser = browser;
    rec->tabText = Msg("CKR_LoadingDoc");
    const int index = m_model.insert(std::move(rec), position, m_settings.AlwaysActiveNewPage());
    qCDebug(lcTrace) << "page created" << index;
    setImage(index, kImageIdle);
    return index;
}

TkrWebBrowser *PageArea::LoadIntoPage(TkrWebBrowser *browser, const QString &text, LoadKind kind) {
    if (!browser || text.isEmpty()) return nullptr;
    if (IsPageLocked(browser)) browser = BrowserAt(NewPage(0));
    const int index = IndexOf(browser);
    if (index < 0) return nullptr;
    TPageRec &rec = *m_model.at(index);
    if (kind == LoadKind::Restore) {
        const std::optional<ParsedPageState> state = ReadPageState(text);
        if (!state || state->current.url.isEmpty()) return nullptr;
        rec.openingAddress = state->current.url;
        m_loads.start(browser, text, [text](TkrWebBrowser *page) { page->OpenPageState(text); });
    } else {
        QUrl url(text);
        if (url.scheme().isEmpty()) url = QUrl::fromUserInput(text);
        rec.openingAddress = url.toString();
        PageStateDocument pending;
        pending.current = {url.toString(), QString()};
        m_loads.start(browser, WritePageState(pending), [address = url.toString()](TkrWebBrowser *page) {
            qCDebug(lcTrace) << "navigate" << address;
            page->Navigate(address);
        });
    }
    rec.loadRequested = true;
    const bool blank = kind != LoadKind::Restore && IsAboutBlank(text);
    setTabText(index, blank ? QStringLiteral("about:blank") : Msg("CKR_LoadingDoc"));
    if (!blank) setWindowTitleOf(browser, Msg("CKR_LoadingDoc"));
    return browser;
}

TkrWebBrowser *PageArea::OpenPage(const QString &text, bool activate, LoadKind kind, bool reuseBlankPage) {
    TkrWebBrowser *used = nullptr;
    if (reuseBlankPage && IsBlankPage(ActivePageBrowser())) {
        used = ActivePageBrowser();
        OpenInActivePage(text, kind);
    } else {
        const int index = NewPage(0);
        used = BrowserAt(index);
        if (activate) SetActivePage(index);
        if (!LoadIntoPage(used, text, kind)) {
            // Nothing could be loaded (a damaged page state): the new page goes again.
            DestroyPage(IndexOf(used), false, false);
            used = nullptr;
            if (m_model.count() == 0) OpenPage(QStringLiteral("about:blank"), true, LoadKind::Navigate, false);
        }
    }
    keepAskingPageInFront();
    onActivePageChanged();
    return used;
}

// While a page's question holds the engine, no other page can load: pages opened meanwhile
// (a second start's hand-over, a favorite) wait behind the page that asks, which stays shown.
void PageArea::keepAskingPageInFront() {
    for (int i = 0; i < PageCount(); ++i) {
        if (!BrowserAt(i)->Engine()->HoldsEngineForQuestion()) continue;
        if (i != ActivePageIndex()) SetActivePage(i);
        return;
    }
}

bool PageArea::OpenPage(const TRichURLList &item, bool activate, LoadKind kind, bool reuseBlankPage) {
    const bool restore = kind == LoadKind::Restore && !item.pageState.isEmpty();
    const QString text = restore ? item.pageState : item.url;
    if (text.isEmpty()) return false;
    return OpenPage(text, activate, restore ? LoadKind::Restore : LoadKind::Navigate, reuseBlankPage) != nullptr;
}

void PageArea::OpenInActivePage(const QString &text, LoadKind kind) {
    if (TkrWebBrowser *browser = ActivePageBrowser()) LoadIntoPage(browser, text, kind);
}

int PageArea::OpenPageList(const QList<TRichURLList> &items) {
    QList<TRichURLList> wanted;
    for (const TRichURLList &item : items)
        if (!item.pageState.isEmpty() || (!item.url.isEmpty() && !IsAboutBlank(item.url))) wanted.append(item);
    if (wanted.isEmpty()) return 0;
    int opened = 0;
    // Each page goes right after the one opened before it, found again by its host: the event
    // loop runs between pages, and pages may open or close meanwhile.
    QPointer<TkrWebBrowser> previous = ActivePageBrowser();
    // The program's other windows wait while the list opens.
    QList<QPointer<QWidget>> disabled;
    for (QWidget *other : QApplication::topLevelWidgets())
        if (other != window() && other->isVisible() && other->isEnabled()) {
            other->setEnabled(false);
            disabled.append(other);
        }
    m_loads.hold();
    const auto startLoadsAtTheEnd = qScopeGuard([this] { m_loads.resume(); });
    // The page area (tabs, pages, child windows) is drawn seldom; the window around it as usual.
    std::optional<SeldomDrawing> drawing(std::in_place, this, kListDrawMs);
    for (int i = 0; i < wanted.size(); ++i) {
        drawing->processEvents();
        if (m_stopOpening) break;
        TkrWebBrowser *browser = nullptr;
        const bool reuse = i == 0 && IsBlankPage(ActivePageBrowser());
        if (reuse) {
            browser = ActivePageBrowser();
        } else {
            const int anchor = previous ? IndexOf(previous) : ActivePageIndex();
            browser = BrowserAt(NewPage(m_settings.CreateBeside() ? anchor + 1 : 0));
        }
        const TRichURLList &item = wanted.at(i);
        if (!item.pageState.isEmpty()) {
            if (!LoadIntoPage(browser, item.pageState, LoadKind::Restore)) {
                if (!reuse) DestroyPage(IndexOf(browser), false, false);
                continue;
            }
        } else {
            QString url = item.url;
            const bool locked = url.startsWith(QLatin1Char('*'));
            if (locked) url.remove(0, 1);
            if (IsPageLocked(browser) && !locked) SetPageLocked(browser, false);
            LoadIntoPage(browser, url, LoadKind::Navigate);
            if (locked) SetPageLocked(browser, true);
        }
        previous = browser;
        ++opened;
    }
    drawing.reset();
    for (const QPointer<QWidget> &other : std::as_const(disabled))
        if (other) other->setEnabled(true);
    keepAskingPageInFront();
    onActivePageChanged();
    return opened;
}

void PageArea::showParkedPage(TkrWebBrowser *browser, const QString &stateText) {
    const int index = IndexOf(browser);
    if (index < 0) return;
    const std::optional<ParsedPageState> state = ReadPageState(stateText);
    const TravelEntry current = state ? state->current : TravelEntry{};
    m_model.at(index)->loadRequested = false;
    setTabText(index, current.title.isEmpty() ? current.url : current.title);
    setWindowTitleOf(browser, current.title.isEmpty() ? current.url : current.title);
    setImage(index, kImageIdle);
    if (m_services.storedIcon && !current.url.isEmpty()) browser->ShowKeptIcon(m_services.storedIcon(current.url));
}

void PageArea::startParkedLoadOfActivePage() {
    TkrWebBrowser *active = ActivePageBrowser();
    if (!m_loads.unpark(active)) return;
    if (TPageRec *rec = m_model.recordOf(active)) rec->loadRequested = true;
    setTabText(IndexOf(active), Msg("CKR_LoadingDoc"));
}

int PageArea::OpenUrlList(const QStringList &urls) {
    QList<TRichURLList> items;
    for (const QString &url : urls)
        if (!url.isEmpty()) items.append({QString(), url, QString()});
    return OpenPageList(items);
}

void PageArea::SetPageLocked(TkrWebBrowser *browser, bool locked) {
    const int index = IndexOf(browser);
    if (index < 0) return;
    if (locked) {
        setImage(index, kImageLocked);
    } else {
        setImage(index, kImageIdle);
        ShowProgressIcon(browser, browser->Progress());
    }
}

bool PageArea::IsBlankPage(const TkrWebBrowser *browser) const {
    const TPageRec *rec = m_model.recordOf(browser);
    return rec && IsAboutBlank(browser->LocationURL()) && !browser->Busy() && rec->topComplete && rec->framesComplete == 0;
}

void PageArea::ShowProgressIcon(TkrWebBrowser *browser, int percent) {
    const int index = IndexOf(browser);
    if (index < 0 || IsPageLocked(browser)) return;
    const int image = ProgressImage(percent);
    if (image >= 0) setImage(index, image);
    if (IsBlankPage(browser)) setImage(index, kImageIdle);
}

QString PageArea::SessionText(bool *ok) const {
    QString text;
    bool any = false;
    for (int i = 0; i < m_model.count(); ++i) {
        bool produced = false;
        QString state;
        if (const std::optional<QString> waiting = m_loads.waitingState(BrowserAt(i))) {
            state = *waiting;
            produced = true;
        } else {
            state = BrowserAt(i)->SavePageState(&produced);
        }
        if (!produced) continue;
        text += state;
        any = true;
    }
    if (ok) *ok = any;
    return any ? text : QString();
}

void PageArea::InheritPageSettings(TkrWebBrowser *from, TkrWebBrowser *to) {
    TPageRec *source = m_model.recordOf(from);
    TPageRec *target = m_model.recordOf(to);
    if (!source || !target) return;
    to->InheritFrom(*from, m_settings.UseCurDLOption());
    target->highlightOn = source->highlightOn;
    target->searchWords = source->searchWords;
}

// ---- closing ----

bool PageArea::askYesNo(const QString &text) { return m_questions.AskYesNo(kCaption, text, true); }

bool PageArea::PopupSuppressionOn() const {
    return (m_settings.PopupBlocker() & (PopupBlockerBits::BlockAll | PopupBlockerBits::BlockOnClose)) != 0;
}

void PageArea::ClosePageAt(int index, bool askIfLocked) {
    if (!PageAt(index)) return;
    if (askIfLocked && !m_model.askCloseLocked(index)) return;
    {
        Depth batch(m_batch);
        DestroyPage(index, PopupSuppressionOn(), true);
        if (m_model.count() == 0) openBlankPageInstead();
    }
    onActivePageChanged();
}

// The last page closed: a blank page takes its place at once, and its engine page is made at the
// next turn of the event loop, so that closing stays one short turn.
void PageArea::openBlankPageInstead() {
    m_loads.hold();
    OpenPage(QStringLiteral("about:blank"), true, LoadKind::Navigate, false);
    m_loads.resume();
}

void PageArea::detachHandlers(TkrWebBrowser *browser, bool suppressPopups) {
    // Nothing of the page reaches the area any more; while it leaves, the close's rule for its
    // pop-ups holds.
    HostEvents leaving;
    if (suppressPopups) {
        leaving.OnNewWindow3 = [this](TZTBaseWB *, NewWindowEvent &event) {
            event.cancel = true;
            m_model.countBlockedPopup();
        };
        leaving.OnBeforeNavigate2 = [](TZTBaseWB *, BeforeNavigateEvent &event) {
            if (!IsAboutBlank(event.url.toString())) event.cancel = true;
        };
    }
    browser->SetEvents(std::move(leaving));
    // It is silent at once; it leaves its document a few turns later, as its holder goes.
    browser->Engine()->SetBackgroundSound(false);
}

// Leaving the document runs its unload scripts. A discarded page has none to run, and would
// load its document again first; a page that never had a document (its load still waiting to
// be shown) would have the engine make its page now, only to be destroyed.
void PageArea::leaveDocument(TkrWebBrowser *browser, const std::function<void()> &left) {
    const WebEngine *engine = browser->Engine();
    if (!engine->HasDocument() || engine->LifecycleState() == WebEngine::Lifecycle::Discarded) return left();
    browser->OnDocumentComplete = [left](TZTBaseWB *, bool topLevel, const QString &) {
        if (topLevel) left();
    };
    browser->OnNavigateError = [left](TZTBaseWB *, NavigateErrorEvent &) { left(); };
    browser->Navigate(QStringLiteral("about:blank"));
}

void PageArea::DestroyPage(int index, bool suppressPopups, bool remember) {
    TkrWebBrowser *browser = BrowserAt(index);
    if (!browser) return;
    if (remember) RememberClosedPage(browser);
    m_loads.forget(browser);
    detachHandlers(browser, suppressPopups);
    if (QWidget *focused = QApplication::focusWidget(); focused && browser->isAncestorOf(focused)) focused->clearFocus();
    // The views release the page's holder as the model lets it go.
    m_model.remove(IndexOf(browser));
    if (remember) askForRecoveryEntry();
    Q_EMIT pageCountChanged(PageCount());
    Q_EMIT memoryTrimDue();
    Q_EMIT loadingChanged();
}

// Closing many pages at once writes the recovery entry once, from the pages that stay.
void PageArea::askForRecoveryEntry() {
    if (m_recoveryBatch > 0) m_recoveryHeld = true;
    else Q_EMIT recoveryEntryDue();
}

void PageArea::releaseRecoveryEntry() {
    if (m_recoveryBatch > 0 || !m_recoveryHeld) return;
    m_recoveryHeld = false;
    Q_EMIT recoveryEntryDue();
}

void PageArea::DestroyAllPages() {
    Depth batch(m_batch);
    for (int i = m_model.count() - 1; i >= 0; --i) DestroyPage(i, true, false);
}

void PageArea::CloseAllPages(bool includeLocked, bool ask, const QString &question) {
    if (m_settings.ConfirmCloseAll() && ask) {
        bool dontAsk = false;
        const int answer = m_questions.AskWithDontAsk(kCaption, question, Msg("CKR_DontAsk"), dontAsk, true);
        if (dontAsk) m_settings.SetConfirmCloseAll(false);
        if (answer != Questions::kYes) return;
    }
    {
        Depth batch(m_batch);
        Depth recoveryBatch(m_recoveryBatch);
        const bool suppress = PopupSuppressionOn();
        for (int i = m_model.count() - 1; i >= 0; --i) {
            if (!includeLocked && m_model.isLocked(i)) continue;
            DestroyPage(i, suppress, true);
        }
        if (m_model.count() == 0) openBlankPageInstead();
    }
    releaseRecoveryEntry();
    onActivePageChanged();
}

void PageArea::CloseAllButCurrent() {
    if (!askYesNo(Msg("CKR_CloseAllButCurrent"))) return;
    const int active = ActivePageIndex();
    if (active < 0) return;
    TkrWebBrowser *current = BrowserAt(active);
    const int image = m_model.at(active)->imageIndex;
    for (int i = 0; i < m_model.count(); ++i) setImage(i, kImageComplete);
    SetPageLocked(current, true);
    CloseAllPages(false, false, QString());
    if (const int index = IndexOf(current); index >= 0) setImage(index, image);
}

bool PageArea::IsUnavailable(int index) const {
    const TPageRec *rec = PageAt(index);
    return rec && rec->NavigateErrorCode != 0;
}

void PageArea::CloseUnavailablePages() {
    for (int i = m_model.count() - 1; i >= 0; --i)
        if (IsUnavailable(i)) ClosePageAt(i, false);
}

void PageArea::PostClosePage(TkrWebBrowser *browser, CloseMode mode) {
    QPointer<TkrWebBrowser> target(browser);
    ++m_pendingCloses;
    QMetaObject::invokeMethod(
        this,
        [this, target, mode] {
            --m_pendingCloses;
            const int index = IndexOf(target.data());
            if (index < 0 || m_stopOpening || !m_model.approveClose(index, mode)) return;
            ClosePageAt(IndexOf(target.data()), false);
        },
        Qt::QueuedConnection);
}

// ---- closed pages ----

bool PageArea::RememberClosedPage(TkrWebBrowser *browser) {
    bool remembered = false;
    if (const std::optional<QString> waiting = m_loads.waitingState(browser)) {
        const std::optional<ParsedPageState> state = ReadPageState(*waiting);
        if (state && !state->current.url.isEmpty())
            remembered = m_model.closed().Remember(state->current.title, state->current.url, *waiting);
    } else if (browser) {
        const QString url = browser->CurrentURL();
        if (!url.isEmpty() && !IsAboutBlank(url)) {
            bool ok = false;
            const QString state = browser->SavePageState(&ok);
            remembered = m_model.closed().Remember(browser->LastTitle(), url, ok ? state : QString());
        }
    }
    Q_EMIT closedPagesChanged();
    return remembered;
}

void PageArea::reopen(const TRichURLList &record) {
    if (!record.pageState.isEmpty()) OpenPage(record.pageState, true, LoadKind::Restore, true);
    else OpenPage(record.url, true, LoadKind::Navigate, true);
}

void PageArea::ReopenLastClosed() {
    if (const auto record = m_model.closed().TakeNewest()) reopen(*record);
    Q_EMIT closedPagesChanged();
}

void PageArea::ReopenAllClosed() {
    QList<TRichURLList> records = m_model.closed().TakeAll();
    std::reverse(records.begin(), records.end());
    if (!records.isEmpty()) OpenPageList(records);
    Q_EMIT closedPagesChanged();
}

void PageArea::ReopenClosedByAddress(const QString &address) {
    if (const auto record = m_model.closed().TakeByAddress(address)) reopen(*record);
    Q_EMIT closedPagesChanged();
}

void PageArea::ClearClosedPages() {
    if (!askYesNo(Msg("CKR_ClearUndoList"))) return;
    m_model.closed().Clear();
    Q_EMIT closedPagesChanged();
}

// ---- all pages ----

void PageArea::RefreshAll() {
    refreshPagesWhere([](int) { return true; });
}

void PageArea::RefreshUnavailablePages() {
    refreshPagesWhere([this](int index) { return IsUnavailable(index); });
}

// Refreshes the chosen pages from the last to the first, letting the others' events run between.
void PageArea::refreshPagesWhere(const std::function<bool(int)> &chosen) {
    QList<QPointer<TkrWebBrowser>> pages;
    for (int i = m_model.count() - 1; i >= 0; --i)
        if (chosen(i)) pages.append(BrowserAt(i));
    for (const QPointer<TkrWebBrowser> &browser : std::as_const(pages)) {
        if (!browser || IndexOf(browser) < 0) continue;
        browser->Refresh();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void PageArea::StopAll() {
    // A page waiting to be shown loads nothing now; it keeps its state for when it is shown.
    m_loads.dropUnparked();
    for (int i = m_model.count() - 1; i >= 0; --i) {
        m_model.at(i)->loadRequested = false;
        BrowserAt(i)->Stop();
    }
}

void PageArea::StopCurrent() {
    const int index = ActivePageIndex();
    if (index < 0) return;
    TkrWebBrowser *browser = BrowserAt(index);
    m_model.at(index)->loadRequested = false;
    m_loads.drop(browser);
    browser->Stop();
    if (TabText(index) == Msg("CKR_LoadingDoc")) onTitleChange(browser, browser->LastTitle());
}

}  // namespace ondrel
