// The page list: creating, loading, locking and closing pages, and the closed-pages list.

#include "PageArea.h"

#include "favorites/FavIconThread.h"

#include "PageRules.h"
#include "dialogs/Questions.h"
#include "host/PageState.h"
#include "host/QtWebEngine.h"
#include "host/ZTWebBrowser.h"
#include "i18n/Messages.h"
#include "nav/UrlFunctions.h"
#include "settings/TkrSettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QPainter>
#include <QStackedWidget>
#include <QTabBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace ondrel {

namespace {

const QString kCaption = QStringLiteral("Ondrel");

// Keeps the tab strip's own change notifications from being handled while the list changes.
struct QuietTabs {
    int &depth;
    explicit QuietTabs(int &d) : depth(d) { ++depth; }
    ~QuietTabs() { --depth; }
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

// ---- child window ----

void TkrMDIForm::closeEvent(QCloseEvent *event) {
    if (onCloseRequest) {
        event->ignore();
        onCloseRequest();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}

void TkrMDIForm::applyPlacementState() {
    QMdiArea *area = mdiArea();
    const QRect client = area ? area->viewport()->rect() : QRect();
    switch (placementState) {
    case 0: showNormal(); break;
    case 1: showMinimized(); break;
    case 3: showNormal(); setGeometry(client.x(), client.y(), client.width() / 2, client.height()); break;
    case 4: showNormal(); setGeometry(client.width() / 2, client.y(), client.width() - client.width() / 2, client.height()); break;
    case 5: showNormal(); setGeometry(client.x(), client.y(), client.width(), client.height() / 2); break;
    case 6: showNormal(); setGeometry(client.x(), client.height() / 2, client.width(), client.height() - client.height() / 2); break;
    default: showMaximized(); break;
    }
}

// ---- page area ----

PageArea::PageArea(TkrSettings &settings, Questions &questions, bool childWindows, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_questions(questions) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabBar = new QTabBar;
    m_tabBar->setObjectName(QStringLiteral("pgcWebBrowser"));
    m_tabBar->setDocumentMode(true);
    m_tabBar->setExpanding(false);
    m_tabBar->setElideMode(Qt::ElideNone);
    m_tabBar->setUsesScrollButtons(true);
    m_tabRow = new QHBoxLayout;
    m_tabRow->setContentsMargins(0, 0, 0, 0);
    m_tabRow->addWidget(m_tabBar, 1);
    layout->addLayout(m_tabRow);
    if (childWindows) {
        m_mdi = new QMdiArea;
        m_mdi->setObjectName(QStringLiteral("mdiPages"));
        layout->addWidget(m_mdi, 1);
        connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *window) {
            if (m_quietTabs || !window) return;
            for (int i = 0; i < m_pages.size(); ++i)
                if (m_pages.at(i)->ChildForm == window && m_tabBar->currentIndex() != i) m_tabBar->setCurrentIndex(i);
        });
    } else {
        m_stack = new QStackedWidget;
        m_stack->setObjectName(QStringLiteral("pnlPageClient"));
        layout->addWidget(m_stack, 1);
    }
    connect(m_tabBar, &QTabBar::currentChanged, this, [this] {
        if (!m_quietTabs) onTabChanged();
    });
}

PageArea::~PageArea() {
    DestroyAllPages();
    // Pages still waiting for the event loop go now, before the engine's profile.
    for (const QPointer<QWidget> &holder : std::as_const(m_dying)) delete holder.data();
}

// ---- access ----

TkrWebBrowser *PageArea::BrowserAt(int index) const {
    const TPageRec *rec = PageAt(index);
    return rec ? rec->Browser : nullptr;
}

int PageArea::IndexOf(const TkrWebBrowser *browser) const {
    if (!browser) return -1;
    for (int i = 0; i < m_pages.size(); ++i)
        if (m_pages.at(i)->Browser == browser) return i;
    return -1;
}

TPageRec *PageArea::recOf(const TkrWebBrowser *browser) const {
    const int index = IndexOf(browser);
    return index >= 0 ? m_pages.at(index).get() : nullptr;
}

int PageArea::ActivePageIndex() const {
    const int index = m_tabBar->currentIndex();
    return index >= 0 && index < m_pages.size() ? index : -1;
}

QString PageArea::TabText(int index) const { return m_tabBar->tabText(index); }

int PageArea::ImageIndex(int index) const {
    const TPageRec *rec = PageAt(index);
    return rec ? rec->imageIndex : -1;
}

QString PageArea::pageUrl(int index) const {
    const TkrWebBrowser *browser = BrowserAt(index);
    if (!browser) return QString();
    const QString url = browser->CurrentURL();
    return url.isEmpty() ? m_pages.at(index)->openingAddress : url;
}

QWebEngineView *PageArea::viewAt(int index) const {
    const TkrWebBrowser *browser = BrowserAt(index);
    const auto *engine = browser ? qobject_cast<QtWebEngine *>(browser->Engine()) : nullptr;
    return engine ? engine->view() : nullptr;
}

QWebEngineView *PageArea::activeView() const { return viewAt(ActivePageIndex()); }

bool PageArea::IsLoading() const {
    return std::any_of(m_pages.begin(), m_pages.end(), [](const auto &rec) { return rec->loadRequested || rec->Browser->Busy(); });
}

QString PageArea::DisplayAddress(const QString &url) {
    if (url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) return FileURLToPath(url);
    return url;
}

void PageArea::addTabRowWidget(QWidget *widget) { m_tabRow->addWidget(widget); }

void PageArea::SetTabsAtBottom(bool bottom) {
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->removeItem(m_tabRow);
    column->insertLayout(bottom ? column->count() : 0, m_tabRow);
    m_tabBar->setShape(bottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
}

void PageArea::SetActivePage(int index) {
    if (index >= 0 && index < m_pages.size()) m_tabBar->setCurrentIndex(index);
}

// ---- creating pages ----

void PageArea::createChildWindow(TPageRec &rec) {
    auto *form = new TkrMDIForm;
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    const auto *active = qobject_cast<TkrMDIForm *>(m_mdi->activeSubWindow());
    form->placementState = !m_pages.isEmpty() && active ? MirroredPlacementState(active->placementState) : 2;
    rec.ChildForm = form;
    rec.Panel = new QWidget;
    form->setWidget(rec.Panel);
    m_mdi->addSubWindow(form);
}

int PageArea::NewPage(int position) {
    const int index = addPage(position);
    if (m_settings.AlwaysActiveNewPage() || PageCount() == 1) onTabChanged();
    Q_EMIT pageCountChanged(PageCount());
    return index;
}

int PageArea::addPage(int position) {
    QuietTabs quiet(m_quietTabs);
    auto rec = std::make_shared<TPageRec>();
    const int activeBefore = ActivePageIndex();
    TkrMDIForm *activeForm = m_mdi ? qobject_cast<TkrMDIForm *>(m_mdi->activeSubWindow()) : nullptr;
    if (m_mdi) {
        createChildWindow(*rec);
    } else {
        rec->Panel = new QWidget;
        rec->Panel->hide();
        m_stack->addWidget(rec->Panel);
    }
    rec->Panel->setObjectName(QStringLiteral("pnlPage"));
    rec->Panel->setAutoFillBackground(true);
    auto *panelLayout = new QVBoxLayout(rec->Panel);
    panelLayout->setContentsMargins(1, 1, 1, 1);

    auto *browser = new TkrWebBrowser(rec->Panel);
    panelLayout->addWidget(browser);
    browser->ApplyPageDefaults(quint32(m_settings.DownloadAndExecution()));
    browser->SetShowScriptError(false);
    browser->SetFavIconFetchStarter([](const QString &address, QObject *target) { TkrFaviconThread::Start(address, target); });
    rec->Browser = browser;
    m_latest = browser;
    attachHandlers(browser);
    if (rec->ChildForm) {
        TkrMDIForm *form = rec->ChildForm;
        form->onCloseRequest = [this, browser] { PostClosePage(browser, 2); };
        form->setWindowTitle(Msg("CKR_LoadingDoc"));
        // Scripts may move and resize their page's child window.
        browser->OnWindowSetLeft = [form](TZTBaseWB *, int v) { form->move(v, form->y()); };
        browser->OnWindowSetTop = [form](TZTBaseWB *, int v) { form->move(form->x(), v); };
        browser->OnWindowSetWidth = [form](TZTBaseWB *, int v) { form->resize(v, form->height()); };
        browser->OnWindowSetHeight = [form](TZTBaseWB *, int v) { form->resize(form->width(), v); };
    }

    // The tab is added last, then moved where the rules put it; the record follows it there.
    m_tabBar->addTab(Msg("CKR_LoadingDoc"));
    const int count = m_tabBar->count();
    const int index = NewTabIndex(m_settings.CreateBeside(), count, activeBefore, position);
    if (index != count - 1) m_tabBar->moveTab(count - 1, index);
    m_pages.insert(index, rec);
    setImage(index, kImageIdle);

    if (rec->ChildForm) {
        rec->ChildForm->applyPlacementState();
        if (activeForm && !m_settings.AlwaysActiveNewPage()) m_mdi->setActiveSubWindow(activeForm);
    }
    if (m_settings.AlwaysActiveNewPage() || activeBefore < 0) m_tabBar->setCurrentIndex(index);
    return index;
}

TkrWebBrowser *PageArea::LoadIntoPage(TkrWebBrowser *browser, const QString &text, LoadKind kind) {
    if (!browser || text.isEmpty()) return nullptr;
    if (IsPageLocked(browser)) browser = BrowserAt(NewPage(0));
    const int index = IndexOf(browser);
    if (index < 0) return nullptr;
    TPageRec &rec = *m_pages.at(index);
    if (kind == LoadKind::Restore) {
        if (!browser->OpenPageState(text)) return nullptr;
        rec.openingAddress = ReadPageState(text)->current.url;
    } else {
        QUrl url(text);
        if (url.scheme().isEmpty()) url = QUrl::fromUserInput(text);
        rec.openingAddress = url.toString();
        browser->Navigate(url.toString());
    }
    rec.loadRequested = true;
    const bool blank = kind != LoadKind::Restore && IsAboutBlank(text);
    setTabText(index, blank ? QStringLiteral("about:blank") : Msg("CKR_LoadingDoc"));
    if (TkrMDIForm *form = m_pages.at(index)->ChildForm; form && !blank) form->setWindowTitle(Msg("CKR_LoadingDoc"));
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
            if (m_pages.isEmpty()) OpenPage(QStringLiteral("about:blank"), true, LoadKind::Navigate, false);
        }
    }
    onTabChanged();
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
    int position = ActivePageIndex();
    int opened = 0;
    // The program's other windows wait while the list opens.
    QList<QPointer<QWidget>> disabled;
    for (QWidget *other : QApplication::topLevelWidgets())
        if (other != window() && other->isVisible() && other->isEnabled()) {
            other->setEnabled(false);
            disabled.append(other);
        }
    for (int i = 0; i < wanted.size(); ++i) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (m_stopOpening) break;
        try {
            TkrWebBrowser *browser = nullptr;
            const bool reuse = i == 0 && IsBlankPage(ActivePageBrowser());
            if (reuse) {
                browser = ActivePageBrowser();
            } else {
                position = m_settings.CreateBeside() ? position + 1 : 0;
                browser = BrowserAt(NewPage(position));
            }
            const TRichURLList &item = wanted.at(i);
            if (!item.pageState.isEmpty()) {
                if (!LoadIntoPage(browser, item.pageState, LoadKind::Restore)) {
                    if (!reuse) {
                        DestroyPage(IndexOf(browser), false, false);
                        position -= m_settings.CreateBeside() ? 1 : 0;
                    }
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
            ++opened;
        } catch (...) {
            // a failing item is skipped
        }
    }
    for (const QPointer<QWidget> &other : std::as_const(disabled))
        if (other) other->setEnabled(true);
    onTabChanged();
    return opened;
}

int PageArea::OpenUrlList(const QStringList &urls) {
    QList<TRichURLList> items;
    for (const QString &url : urls)
        if (!url.isEmpty()) items.append({QString(), url, QString()});
    return OpenPageList(items);
}

bool PageArea::IsPageLocked(const TkrWebBrowser *browser) const {
    const TPageRec *rec = recOf(browser);
    return rec && rec->imageIndex == kImageLocked;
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
    const TPageRec *rec = recOf(browser);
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
    for (const auto &rec : m_pages) {
        bool produced = false;
        const QString state = rec->Browser->SavePageState(&produced);
        if (!produced) continue;
        text += state;
        any = true;
    }
    if (ok) *ok = any;
    return any ? text : QString();
}

void PageArea::InheritPageSettings(TkrWebBrowser *from, TkrWebBrowser *to) {
    TPageRec *source = recOf(from);
    TPageRec *target = recOf(to);
    if (!source || !target) return;
    to->InheritFrom(*from, m_settings.UseCurDLOption());
    target->highlightOn = source->highlightOn;
    target->searchWords = source->searchWords;
}

// ---- tabs ----

void PageArea::setTabText(int index, const QString &text) {
    if (index >= 0 && index < m_tabBar->count()) m_tabBar->setTabText(index, text);
}

void PageArea::setImage(int index, int image) {
    if (index < 0 || index >= m_pages.size()) return;
    m_pages[index]->imageIndex = image;
    updateTabIcon(index);
}

void PageArea::updateTabIcon(int index) {
    const TPageRec &rec = *m_pages.at(index);
    const bool showFavIcon = (rec.imageIndex == kImageComplete || rec.imageIndex == kImageIdle) && !rec.Browser->FavIcon().isNull();
    const QIcon icon = showFavIcon ? rec.Browser->FavIcon() : stateIcon(rec.imageIndex);
    m_tabBar->setTabIcon(index, icon);
    m_tabBar->setTabData(index, rec.imageIndex);
    if (rec.ChildForm) rec.ChildForm->setWindowIcon(rec.Browser->FavIcon().isNull() ? stateIcon(kImageIdle) : rec.Browser->FavIcon());
}

void PageArea::onTabChanged() {
    const int index = ActivePageIndex();
    // Only the active page may take the input focus by itself.
    for (int i = 0; i < m_pages.size(); ++i)
        if (auto *engine = qobject_cast<QtWebEngine *>(m_pages.at(i)->Browser->Engine()))
            engine->page()->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, i == index && !m_stopOpening);
    if (index >= 0) {
        TPageRec &rec = *m_pages.at(index);
        if (m_stack && m_stack->currentWidget() != rec.Panel) m_stack->setCurrentWidget(rec.Panel);
        if (m_mdi && m_mdi->activeSubWindow() != rec.ChildForm) {
            QuietTabs quiet(m_quietTabs);
            m_mdi->setActiveSubWindow(rec.ChildForm);
        }
    }
    Q_EMIT activePageChanged();
}

// ---- closing ----

bool PageArea::askYesNo(const QString &text) { return m_questions.AskYesNo(kCaption, text, true); }

bool PageArea::PopupSuppressionOn() const { return (m_settings.PopupBlocker() & (1 | 8)) != 0; }

void PageArea::countBlockedPopup() { m_settings.SetPopupsBlocked(m_settings.PopupsBlocked() + 1); }

void PageArea::ClosePageAt(int index, bool askIfLocked) {
    if (index < 0 || index >= m_pages.size()) return;
    TkrWebBrowser *browser = BrowserAt(index);
    if (askIfLocked && IsPageLocked(browser)) {
        const QString text = browser->LastTitle() + QLatin1Char('\n') + browser->CurrentURL() + QStringLiteral("\n\n") +
                             Msg("CKR_CloseLockPage");
        if (!askYesNo(text)) return;
    }
    {
        NoDrawing noDrawing(window());
        QuietTabs quiet(m_quietTabs);
        if (m_pages.size() > 1 && index == ActivePageIndex()) {
            const int next = TabActivatedAfterClose(m_settings.ActivePrevious(), index, int(m_pages.size()));
            m_tabBar->setCurrentIndex(next);
            const TPageRec &nextRec = *m_pages.at(next);
            if (m_stack) m_stack->setCurrentWidget(nextRec.Panel);
            if (m_mdi) m_mdi->setActiveSubWindow(nextRec.ChildForm);
        }
        try {
            DestroyPage(index, PopupSuppressionOn(), true);
        } catch (...) {
        }
        if (m_pages.isEmpty()) OpenPage(QStringLiteral("about:blank"), true, LoadKind::Navigate, false);
    }
    onTabChanged();
}

void PageArea::removePageAt(int index) {
    std::shared_ptr<TPageRec> rec = m_pages.at(index);
    {
        QuietTabs quiet(m_quietTabs);
        m_pages.removeAt(index);
        m_tabBar->removeTab(index);
    }
    QWidget *holder = rec->ChildForm ? static_cast<QWidget *>(rec->ChildForm) : rec->Panel;
    if (rec->ChildForm) {
        rec->ChildForm->onCloseRequest = nullptr;
        m_mdi->removeSubWindow(rec->ChildForm);
    }
    holder->hide();
    holder->setParent(nullptr);
    // Deleted from the event loop: the engine may still be inside one of its callbacks.
    holder->deleteLater();
    m_dying.removeAll(nullptr);
    m_dying.append(holder);
}

void PageArea::DestroyPage(int index, bool suppressPopups, bool remember) {
    if (index < 0 || index >= m_pages.size()) return;
    TkrWebBrowser *browser = BrowserAt(index);
    if (remember) RememberClosedPage(browser);
    if (suppressPopups) {
        browser->OnNewWindow3 = [this](TZTBaseWB *, NewWindowEvent &event) {
            event.cancel = true;
            countBlockedPopup();
        };
    } else {
        browser->OnNewWindow3 = nullptr;
    }
    // Leaving the document runs its unload scripts.
    try {
        browser->Navigate(QStringLiteral("about:blank"));
    } catch (...) {
    }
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
    browser->OnCommandStateChange = nullptr;
    browser->OnStatusTextChange = nullptr;
    browser->OnNavigateError = nullptr;
    browser->OnWindowClosing = nullptr;
    browser->OnCloseQuery = nullptr;
    browser->OnRSSFeedDiscovery = nullptr;
    browser->OnDownloadBegin = nullptr;
    browser->OnDownloadComplete = nullptr;
    if (QWidget *focused = QApplication::focusWidget(); focused && browser->isAncestorOf(focused)) focused->clearFocus();
    removePageAt(index);
    if (remember) Q_EMIT recoveryEntryDue();
    Q_EMIT pageCountChanged(PageCount());
    Q_EMIT memoryTrimDue();
    Q_EMIT loadingChanged();
}

void PageArea::DestroyAllPages() {
    for (int i = int(m_pages.size()) - 1; i >= 0; --i) DestroyPage(i, true, false);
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
        const bool suppress = PopupSuppressionOn();
        for (int i = int(m_pages.size()) - 1; i >= 0; --i) {
            if (!includeLocked && IsPageLocked(BrowserAt(i))) continue;
            try {
                DestroyPage(i, suppress, true);
            } catch (...) {
            }
        }
        if (m_pages.isEmpty()) OpenPage(QStringLiteral("about:blank"), true, LoadKind::Navigate, false);
    }
    onTabChanged();
}

void PageArea::CloseAllButCurrent() {
    if (!askYesNo(Msg("CKR_CloseAllButCurrent"))) return;
    const int active = ActivePageIndex();
    if (active < 0) return;
    TkrWebBrowser *current = BrowserAt(active);
    const int image = m_pages.at(active)->imageIndex;
    for (int i = 0; i < m_pages.size(); ++i) setImage(i, kImageComplete);
    SetPageLocked(current, true);
    CloseAllPages(false, false, QString());
    if (const int index = IndexOf(current); index >= 0) setImage(index, image);
}

bool PageArea::IsUnavailable(int index) const {
    const TPageRec *rec = PageAt(index);
    return rec && rec->NavigateErrorCode != 0;
}

void PageArea::CloseUnavailablePages() {
    for (int i = int(m_pages.size()) - 1; i >= 0; --i)
        if (i < m_pages.size() && IsUnavailable(i)) ClosePageAt(i, false);
}

void PageArea::PostClosePage(TkrWebBrowser *browser, int mode) {
    QPointer<TkrWebBrowser> target(browser);
    QMetaObject::invokeMethod(
        this,
        [this, target, mode] {
            const int index = IndexOf(target.data());
            if (index < 0) return;
            if (mode == 1) countBlockedPopup();
            ClosePageAt(index, mode == 2 && m_settings.ConfirmCloseLocked());
        },
        Qt::QueuedConnection);
}

// ---- closed pages ----

bool PageArea::RememberClosedPage(TkrWebBrowser *browser) {
    bool remembered = false;
    if (browser) {
        const QString url = browser->CurrentURL();
        if (!url.isEmpty() && !IsAboutBlank(url)) {
            bool ok = false;
            const QString state = browser->SavePageState(&ok);
            remembered = m_closed.Remember(browser->LastTitle(), url, ok ? state : QString());
        }
    }
    Q_EMIT closedPagesChanged();
    return remembered;
}

static void reopen(PageArea &pages, const TRichURLList &record) {
    try {
        if (!record.pageState.isEmpty()) pages.OpenPage(record.pageState, true, LoadKind::Restore, true);
        else pages.OpenPage(record.url, true, LoadKind::Navigate, true);
    } catch (...) {
    }
}

void PageArea::ReopenLastClosed() {
    if (const auto record = m_closed.TakeNewest()) reopen(*this, *record);
    Q_EMIT closedPagesChanged();
}

void PageArea::ReopenAllClosed() {
    QList<TRichURLList> records = m_closed.TakeAll();
    std::reverse(records.begin(), records.end());
    if (!records.isEmpty()) OpenPageList(records);
    Q_EMIT closedPagesChanged();
}

void PageArea::ReopenClosedByAddress(const QString &address) {
    if (const auto record = m_closed.TakeByAddress(address)) reopen(*this, *record);
    Q_EMIT closedPagesChanged();
}

void PageArea::ClearClosedPages() {
    if (!askYesNo(Msg("CKR_ClearUndoList"))) return;
    m_closed.Clear();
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
    for (int i = int(m_pages.size()) - 1; i >= 0; --i) {
        if (i >= m_pages.size() || !chosen(i)) continue;
        try {
            BrowserAt(i)->Refresh();
        } catch (...) {
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void PageArea::StopAll() {
    for (int i = int(m_pages.size()) - 1; i >= 0; --i) {
        try {
            m_pages.at(i)->loadRequested = false;
            BrowserAt(i)->Stop();
        } catch (...) {
        }
    }
}

void PageArea::StopCurrent() {
    const int index = ActivePageIndex();
    if (index < 0) return;
    TkrWebBrowser *browser = BrowserAt(index);
    try {
        m_pages.at(index)->loadRequested = false;
        browser->Stop();
    } catch (...) {
    }
    if (TabText(index) == Msg("CKR_LoadingDoc")) onTitleChange(browser, browser->LastTitle());
}

}  // namespace ondrel
