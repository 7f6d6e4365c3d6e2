// The pages: opening, loading, locking and closing them on the page list, and its views.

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

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QPainter>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace ondrel {

namespace {

const QString kCaption = QStringLiteral("Ondrel");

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

QIcon stateIcon(int image) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (image == kImageLocked) {
        painter.setPen(QPen(QColor(0x66, 0x55, 0x00), 2));
        painter.drawArc(QRect(4, 1, 8, 9), 0, 180 * 16);
        painter.fillRect(QRect(3, 7, 10, 8), QColor(0xd4, 0xa0, 0x17));
    } else if (image >= 1 && image <= 5) {
        painter.setPen(QColor(0x33, 0x66, 0x99));
        painter.drawEllipse(QRect(1, 1, 13, 13));
        painter.setBrush(QColor(0x33, 0x66, 0x99));
        painter.drawPie(QRect(1, 1, 13, 13), 90 * 16, -image * 72 * 16);
    } else {
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.setBrush(QColor(0xf0, 0xf4, 0xff));
        painter.drawRect(QRect(2, 1, 11, 13));
    }
    return QIcon(pixmap);
}

}  // namespace

// ---- page area ----

PageArea::PageArea(TkrSettings &settings, Questions &questions, bool childWindows, Services services, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_questions(questions), m_services(std::move(services)),
      m_model(settings, questions) {
    createViews(childWindows);
    connect(&m_model, &PageListModel::changed, this, &PageArea::onModelChanged);
    // Blank pages show their texts in the language in effect.
    if (MessageTable *table = InstalledMessageTable()) connect(table, &MessageTable::changed, this, &PageArea::rewriteBlankPages);
}

void PageArea::rewriteBlankPages() {
    for (int i = 0; i < PageCount(); ++i)
        if (TkrWebBrowser *browser = BrowserAt(i); IsBlankPage(browser)) writeBlankPage(browser);
}

PageArea::~PageArea() {
    DestroyAllPages();
    // Pages still waiting for the event loop go now, before the engine's profile.
    for (const QPointer<QWidget> &holder : std::as_const(m_dying)) delete holder.data();
}

// ---- views ----

// The strip's panel: as high as its rows of tabs want while the window has the room; short of
// room it gives way down to one row rather than make the window taller.
class TabStripPanel : public QWidget {
public:
    void setRowsHeight(int wanted, int oneRow) {
        if (wanted == m_wanted && minimumHeight() == oneRow && maximumHeight() == wanted) return;
        m_wanted = wanted;
        setMinimumHeight(oneRow);
        setMaximumHeight(wanted);
        updateGeometry();
    }
    QSize sizeHint() const override {
        QSize size = QWidget::sizeHint();
        if (m_wanted >= 0) size.setHeight(m_wanted);
        return size;
    }

private:
    int m_wanted = -1;
};

QWidget *PageArea::tabStripPanel() const { return m_tabStrip; }

QWidget *PageArea::pageClient() const { return m_mdi ? static_cast<QWidget *>(m_mdi) : m_stack; }

void PageArea::createViews(bool childWindows) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabBar = new TkrPageControl;
    m_tabBar->setObjectName(QStringLiteral("pgcWebBrowser"));
    m_tabBar->setDocumentMode(true);
    m_tabBar->setExpanding(false);
    m_tabBar->setElideMode(Qt::ElideNone);
    m_tabBar->setUsesScrollButtons(true);
    m_tabBar->setShowCloseBtn(true);
    m_tabBar->setLookProvider([this](int index) { return tabLook(index); });
    m_tabStrip = new TabStripPanel;
    m_tabStrip->setObjectName(QStringLiteral("pnlTabStrip"));
    m_tabRow = new QHBoxLayout(m_tabStrip);
    m_tabRow->setContentsMargins(0, 0, 0, 0);
    m_tabRow->setSpacing(0);
    // The tabs touch the pages: the room the strip has above them (below for bottom tabs) stays free.
    m_tabRow->addWidget(m_tabBar, 1, Qt::AlignBottom);
    layout->addWidget(m_tabStrip);
    m_tabBar->installEventFilter(this);
    if (childWindows) {
        m_mdi = new QMdiArea;
        m_mdi->setObjectName(QStringLiteral("mdiPages"));
        m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The area has no border of its own: a maximised window's page reaches the edges.
        m_mdi->setFrameShape(QFrame::NoFrame);
        m_mdi->viewport()->installEventFilter(this);
        layout->addWidget(m_mdi, 1);
        connect(m_mdi, &QMdiArea::subWindowActivated, this, &PageArea::updateCoveredViews);
        // A press anywhere in a child window brings it to the front.
        new PressWatcher([this](QWidget *widget) { raiseChildWindowOf(widget); }, this);
    } else {
        m_stack = new QStackedWidget;
        m_stack->setObjectName(QStringLiteral("pnlPageClient"));
        layout->addWidget(m_stack, 1);
    }
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_syncViews) m_model.setActive(index);
    });
    connectTabStrip();
    ApplyTabSettings();
    connect(&m_settings, &TkrSettings::settingChanged, this, [this](const QString &, const QString &name) {
        if (name.startsWith(QLatin1String("Tab")) || name.startsWith(QLatin1String("ActiveTab")) ||
            name.startsWith(QLatin1String("InactiveTab")))
            ApplyTabSettings();
    });
}

void PageArea::onModelChanged(const PageChange &change) {
    {
        Depth sync(m_syncViews);
        switch (change.kind) {
        case PageChange::Inserted:
            m_tabBar->insertTab(change.index, m_model.at(change.index)->tabText);
            updateTabIcon(change.index);
            break;
        case PageChange::Removed: m_tabBar->removeTab(change.index); break;
        case PageChange::Moved: m_tabBar->moveTab(change.from, change.index); break;
        case PageChange::Activated: showActivePageView(); break;
        case PageChange::Content:
            if (change.fields & PageChange::TabText) m_tabBar->setTabText(change.index, m_model.at(change.index)->tabText);
            if (change.fields & PageChange::Icon) updateTabIcon(change.index);
            if (change.fields & PageChange::Mark) m_tabBar->update();
            break;
        }
        if (m_tabBar->currentIndex() != m_model.activeIndex()) m_tabBar->setCurrentIndex(m_model.activeIndex());
    }
    if (change.kind == PageChange::Inserted || change.kind == PageChange::Removed) UpdateStripHeight();
    if (change.kind == PageChange::Activated) startParkedLoadOfActivePage();
    if (change.kind == PageChange::Activated && !m_batch) onActivePageChanged();
}

void PageArea::showActivePageView() {
    const PageHolder holder = m_holders.value(ActivePageBrowser());
    if (m_stack && holder.panel) showStackPanel(holder.panel);
    if (m_mdi && holder.form) {
        // A chosen page is shown: a minimised window comes back in the state it had before.
        if (holder.form->placementState == PlacementState::Minimized)
            holder.form->setPlacementState(holder.form->stateBeforeMinimized);
        if (m_mdi->activeSubWindow() != holder.form) m_mdi->setActiveSubWindow(holder.form);
        // The active page is always shown as its placement says, whatever happened to the others.
        if (holder.form->isHidden() || holder.form->isMaximized() || holder.form->isMinimized())
            holder.form->applyPlacementState();
    }
}

// Panels out of view have their drawing switched off, so that switching it off and on for the
// stack or the whole window (showing another panel, closing pages) passes over them instead of
// visiting every widget of every page.
void PageArea::showStackPanel(QWidget *panel) {
    QWidget *previous = m_stack->currentWidget();
    panel->setUpdatesEnabled(true);
    if (previous == panel) return;
    m_stack->setCurrentWidget(panel);
    if (previous) previous->setUpdatesEnabled(false);
}

void PageArea::updateTabIcon(int index) {
    const TPageRec *rec = m_model.at(index);
    if (!rec) return;
    const QIcon favIcon = rec->Browser->FavIcon();
    const bool showFavIcon = (rec->imageIndex == kImageComplete || rec->imageIndex == kImageIdle) && !favIcon.isNull();
    m_tabBar->setTabIcon(index, showFavIcon ? favIcon : stateIcon(rec->imageIndex));
    m_tabBar->setTabData(index, rec->imageIndex);
    if (TkrMDIForm *form = m_holders.value(rec->Browser).form)
        form->setWindowIcon(favIcon.isNull() ? stateIcon(kImageIdle) : favIcon);
}

void PageArea::onActivePageChanged() {
    const int active = ActivePageIndex();
    // Only the active page may take the input focus by itself.
    for (int i = 0; i < m_model.count(); ++i) BrowserAt(i)->Engine()->SetFocusOnNavigation(i == active && !m_stopOpening);
    Q_EMIT activePageChanged();
}

PageArea::PageHolder PageArea::createHolder(TkrWebBrowser *&browser) {
    PageHolder holder;
    holder.panel = new QWidget;
    holder.panel->setObjectName(QStringLiteral("pnlPage"));
    holder.panel->setAutoFillBackground(true);
    if (m_mdi) {
        holder.form = new TkrMDIForm;
        holder.form->setAttribute(Qt::WA_DeleteOnClose, false);
        // The active page's window, also while the focus is outside the area (the address bar).
        const TkrMDIForm *active = childFormAt(ActivePageIndex());
        holder.form->placementState = active ? MirroredPlacementState(active->shownPlacementState()) : PlacementState::Maximized;
        holder.form->setWidget(holder.panel);
        holder.form->installEventFilter(this);
        // The window that came to the front holds the active page.
        connect(holder.form, &TkrMDIForm::activated, this, [this, form = holder.form] {
            if (const int index = IndexOf(m_pageOfForm.value(form)); index >= 0) m_model.setActive(index);
        });
        connect(holder.form, &TkrMDIForm::minimized, this, [this, form = holder.form] { activateFrontWindowInsteadOf(form); },
                Qt::QueuedConnection);
        m_mdi->addSubWindow(holder.form);
    } else {
        holder.panel->hide();
        holder.panel->setUpdatesEnabled(false);
        m_stack->addWidget(holder.panel);
    }
    auto *panelLayout = new QVBoxLayout(holder.panel);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    browser = m_services.hostFactory(holder.panel);
    // A child window's page is shown only once it is known not to lie behind others: a page
    // view that was shown once keeps its drawing memory.
    if (m_mdi) browser->hide();
    panelLayout->addWidget(browser);
    return holder;
}

void PageArea::releaseHolder(TkrWebBrowser *browser) {
    const PageHolder holder = m_holders.take(browser);
    QWidget *outer = holder.form ? static_cast<QWidget *>(holder.form) : holder.panel;
    if (!outer) return;
    if (holder.form) {
        m_pageOfForm.remove(holder.form);
        holder.form->onCloseRequest = nullptr;
        holder.form->removeEventFilter(this);
        m_mdi->removeSubWindow(holder.form);
    }
    outer->hide();
    outer->setParent(nullptr);
    // Deleted from the event loop: the engine may still be inside one of its callbacks.
    outer->deleteLater();
    m_dying.removeAll(nullptr);
    m_dying.append(outer);
    updateCoveredViews();
}

TkrMDIForm *PageArea::childFormAt(int index) const { return m_holders.value(BrowserAt(index)).form; }

void PageArea::setWindowTitleOf(const TkrWebBrowser *browser, const QString &title) {
    if (TkrMDIForm *form = m_holders.value(browser).form) form->setWindowTitle(title);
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
    if (!rec) return QString();
    const QString url = rec->Browser->CurrentURL();
    return url.isEmpty() ? rec->openingAddress : url;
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

QString PageArea::DisplayAddress(const QString &url) {
    if (url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) return FileURLToPath(url);
    return url;
}

void PageArea::addTabRowWidget(QWidget *widget) { m_tabRow->addWidget(widget, 0, Qt::AlignVCenter); }

void PageArea::SetTabsAtBottom(bool bottom) {
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->removeWidget(m_tabStrip);
    column->insertWidget(bottom ? column->count() : 0, m_tabStrip);
    m_tabBar->setShape(bottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
    m_tabRow->setAlignment(m_tabBar, bottom ? Qt::AlignTop : Qt::AlignBottom);
    UpdateStripHeight();
}

int PageArea::StripRows() const { return m_tabBar->rowCount(); }

void PageArea::UpdateStripHeight() {
    const int rows = StripRows();
    if (m_model.count() == 0 || rows < 1) return;
    const int rowHeight = m_tabBar->tabRect(0).height();
    m_tabStrip->setRowsHeight(rows * rowHeight + 5, rowHeight + 5);
}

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
    const bool activate = m_settings.AlwaysActiveNewPage();
    TkrMDIForm *activeForm = childFormAt(ActivePageIndex());
    TkrWebBrowser *browser = nullptr;
    PageHolder holder;
    {
        Depth sync(m_syncViews);
        holder = createHolder(browser);
    }
    m_holders.insert(browser, holder);
    if (holder.form) m_pageOfForm.insert(holder.form, browser);
    browser->ApplyPageDefaults(quint32(m_settings.DownloadAndExecution()));
    browser->SetShowScriptError(false);
    if (m_services.favIconStarter) browser->SetFavIconFetchStarter(m_services.favIconStarter);
    browser->SetFeedPageGenerator(m_services.feedGenerator);
    m_latest = browser;
    attachHandlers(browser);
    if (TkrMDIForm *form = holder.form) {
        form->onCloseRequest = [this, browser] { PostClosePage(browser, CloseMode::AskIfLocked); };
        form->setWindowTitle(Msg("CKR_LoadingDoc"));
        // Scripts may move and resize their page's child window, clamped into the area; the
        // window then has a normal placement and a red frame.
        browser->OnWindowMoveTo = [form](TZTBaseWB *, int left, int top) { form->scriptMoveTo(left, top); };
        browser->OnWindowMoveBy = [form](TZTBaseWB *, int dx, int dy) { form->scriptMoveBy(dx, dy); };
        browser->OnWindowResizeTo = [form](TZTBaseWB *, int width, int height) { form->scriptResizeTo(width, height); };
        browser->OnWindowResizeBy = [form](TZTBaseWB *, int dx, int dy) { form->scriptResizeBy(dx, dy); };
    }

    auto rec = std::make_unique<TPageRec>();
    rec->Browser = browser;
    rec->tabText = Msg("CKR_LoadingDoc");
    const int index = m_model.insert(std::move(rec), position, activate);
    qCDebug(lcTrace) << "page created" << index;
    setImage(index, kImageIdle);

    if (holder.form) {
        {
            Depth sync(m_syncViews);
            Depth placing(m_placingWindow);
            holder.form->applyPlacementState();
            // Showing the new window activates it; the active page's window stays in front.
            if (activeForm && IndexOf(browser) != ActivePageIndex()) m_mdi->setActiveSubWindow(activeForm);
            else m_mdi->setActiveSubWindow(holder.form);
        }
        updateCoveredViews();
    }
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
        startLoad(browser, text, [text](TkrWebBrowser *page) { page->OpenPageState(text); });
    } else {
        QUrl url(text);
        if (url.scheme().isEmpty()) url = QUrl::fromUserInput(text);
        rec.openingAddress = url.toString();
        PageStateDocument pending;
        pending.current = {url.toString(), QString()};
        startLoad(browser, WritePageState(pending), [address = url.toString()](TkrWebBrowser *page) {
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
    onActivePageChanged();
    return used;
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
    ++m_deferLoads;
    const auto startLoadsAtTheEnd = qScopeGuard([this] {
        --m_deferLoads;
        schedulePendingLoads();
    });
    for (int i = 0; i < wanted.size(); ++i) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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
    for (const QPointer<QWidget> &other : std::as_const(disabled))
        if (other) other->setEnabled(true);
    onActivePageChanged();
    return opened;
}

void PageArea::startLoad(TkrWebBrowser *browser, const QString &stateText, std::function<void(TkrWebBrowser *)> load) {
    dropPendingLoad(browser);
    if (m_deferLoads == 0) {
        load(browser);
        return;
    }
    m_pendingLoads.append({browser, stateText, std::move(load)});
}

void PageArea::schedulePendingLoads() {
    if (m_loadTurnScheduled || m_deferLoads > 0 || m_pendingLoads.isEmpty()) return;
    m_loadTurnScheduled = true;
    QTimer::singleShot(0, this, &PageArea::startNextPendingLoad);
}

const PageArea::PendingLoad *PageArea::pendingLoadOf(const TkrWebBrowser *browser) const {
    for (const PendingLoad &pending : m_pendingLoads)
        if (pending.browser == browser) return &pending;
    return nullptr;
}

void PageArea::parkBackgroundLoads() {
    for (PendingLoad &pending : m_pendingLoads) {
        if (!pending.browser || pending.parked || pending.browser == ActivePageBrowser()) continue;
        pending.parked = true;
        const int index = IndexOf(pending.browser);
        if (index < 0) continue;
        const std::optional<ParsedPageState> state = ReadPageState(pending.stateText);
        const TravelEntry current = state ? state->current : TravelEntry{};
        m_model.at(index)->loadRequested = false;
        setTabText(index, current.title.isEmpty() ? current.url : current.title);
        setWindowTitleOf(pending.browser, current.title.isEmpty() ? current.url : current.title);
        setImage(index, kImageIdle);
    }
}

void PageArea::startParkedLoadOfActivePage() {
    TkrWebBrowser *active = ActivePageBrowser();
    for (PendingLoad &pending : m_pendingLoads) {
        if (pending.browser != active || !pending.parked) continue;
        pending.parked = false;
        if (TPageRec *rec = m_model.recordOf(active)) rec->loadRequested = true;
        setTabText(IndexOf(active), Msg("CKR_LoadingDoc"));
        schedulePendingLoads();
        return;
    }
}

void PageArea::startNextPendingLoad() {
    m_loadTurnScheduled = false;
    if (m_deferLoads > 0) return;  // a list is still opening; its end starts the loads
    m_pendingLoads.removeIf([](const PendingLoad &pending) { return !pending.browser; });
    if (m_stopOpening) m_pendingLoads.clear();
    if (m_settings.LoadPagesWhenShown()) parkBackgroundLoads();
    qsizetype next = -1;
    for (qsizetype i = 0; i < m_pendingLoads.size(); ++i) {
        if (m_pendingLoads.at(i).parked) continue;
        if (next < 0 || m_pendingLoads.at(i).browser == ActivePageBrowser()) next = i;
    }
    if (next < 0) return;
    const PendingLoad pending = m_pendingLoads.takeAt(next);
    if (std::any_of(m_pendingLoads.cbegin(), m_pendingLoads.cend(), [](const PendingLoad &p) { return !p.parked; }))
        schedulePendingLoads();
    pending.load(pending.browser);
}

void PageArea::dropPendingLoad(const TkrWebBrowser *browser) {
    m_pendingLoads.removeIf([browser](const PendingLoad &pending) { return pending.browser == browser; });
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
        if (const PendingLoad *pending = pendingLoadOf(BrowserAt(i))) {
            state = pending->stateText;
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
        NoDrawing noDrawing(window());
        Depth batch(m_batch);
        DestroyPage(index, PopupSuppressionOn(), true);
        if (m_model.count() == 0) OpenPage(QStringLiteral("about:blank"), true, LoadKind::Navigate, false);
    }
    onActivePageChanged();
}

void PageArea::detachHandlers(TkrWebBrowser *browser, bool suppressPopups) {
    if (suppressPopups) {
        browser->OnNewWindow3 = [this](TZTBaseWB *, NewWindowEvent &event) {
            event.cancel = true;
            m_model.countBlockedPopup();
        };
    } else {
        browser->OnNewWindow3 = nullptr;
    }
    // Leaving the document runs its unload scripts.
    browser->Navigate(QStringLiteral("about:blank"));
    if (suppressPopups) {
        browser->OnBeforeNavigate2 = [](TZTBaseWB *, BeforeNavigateEvent &event) {
            if (!IsAboutBlank(event.url.toString())) event.cancel = true;
        };
    } else {
        browser->OnBeforeNavigate2 = nullptr;
    }
    browser->OnFavIconChanged = nullptr;
    browser->OnDocumentComplete = nullptr;
    browser->OnTitleChange = nullptr;
    browser->OnProgressChange = nullptr;
    browser->OnSetSecureLockIcon = nullptr;
    browser->OnCommandStateChange = nullptr;
    browser->OnStatusTextChange = nullptr;
    browser->OnNavigateError = nullptr;
    browser->OnWindowClosing = nullptr;
    browser->OnWindowMoveTo = nullptr;
    browser->OnWindowMoveBy = nullptr;
    browser->OnWindowResizeTo = nullptr;
    browser->OnWindowResizeBy = nullptr;
    browser->OnCloseQuery = nullptr;
    browser->OnRSSFeedDiscovery = nullptr;
    browser->OnDownloadBegin = nullptr;
    browser->OnDownloadComplete = nullptr;
    browser->OnFullScreen = nullptr;
}

void PageArea::DestroyPage(int index, bool suppressPopups, bool remember) {
    TkrWebBrowser *browser = BrowserAt(index);
    if (!browser) return;
    if (remember) RememberClosedPage(browser);
    detachHandlers(browser, suppressPopups);
    if (QWidget *focused = QApplication::focusWidget(); focused && browser->isAncestorOf(focused)) focused->clearFocus();
    m_model.remove(IndexOf(browser));
    releaseHolder(browser);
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
        NoDrawing noDrawing(window());
        Depth batch(m_batch);
        Depth recoveryBatch(m_recoveryBatch);
        const bool suppress = PopupSuppressionOn();
        for (int i = m_model.count() - 1; i >= 0; --i) {
            if (!includeLocked && m_model.isLocked(i)) continue;
            DestroyPage(i, suppress, true);
        }
        if (m_model.count() == 0) OpenPage(QStringLiteral("about:blank"), true, LoadKind::Navigate, false);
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
    if (const PendingLoad *pending = browser ? pendingLoadOf(browser) : nullptr) {
        const std::optional<ParsedPageState> state = ReadPageState(pending->stateText);
        if (state && !state->current.url.isEmpty())
            remembered = m_model.closed().Remember(state->current.title, state->current.url, pending->stateText);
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
    m_pendingLoads.clear();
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
    dropPendingLoad(browser);
    browser->Stop();
    if (TabText(index) == Msg("CKR_LoadingDoc")) onTitleChange(browser, browser->LastTitle());
}

}  // namespace ondrel
