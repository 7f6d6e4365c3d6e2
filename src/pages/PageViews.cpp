// The views of the page list: the page holders, the stack or the child-window area, and which
// pages are shown.

#include "PageViews.h"

#include "PageRules.h"
#include "host/ZTWebBrowser.h"
#include "i18n/Messages.h"
#include "settings/TkrSettings.h"

#include <QApplication>
#include <QMdiArea>
#include <QPainter>
#include <QRegion>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ondrel {

namespace {

// Counts the depth of a scope in the given counter.
struct Depth {
    int &depth;
    explicit Depth(int &d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
};

QIcon drawStateIcon(int image) {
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

PressWatcher::PressWatcher(std::function<void(QWidget *)> onPress, QObject *parent)
    : QObject(parent), m_onPress(std::move(onPress)) {
    qApp->installEventFilter(this);
}

bool PressWatcher::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) m_onPress(static_cast<QWidget *>(watched));
    return false;
}

PageViews::PageViews(PageListModel &model, TkrSettings &settings, bool childWindows, QWidget *area)
    : m_model(model), m_settings(settings), m_area(area) {
    createViews(area, childWindows);
    connect(&m_model, &PageListModel::changed, this, &PageViews::onModelChanged);
}

PageViews::~PageViews() {
    // The strip outlives this object by a moment (its parent is the area): it asks nothing more.
    m_tabBar->setLookProvider({});
    m_tabBar->setDragDataProvider({});
    // Holders still waiting for the event loop go now, with the pages' hosts in them.
    for (const Dying &dying : std::as_const(m_dying)) delete dying.holder.data();
}

QWidget *PageViews::tabStripPanel() const { return m_tabStrip; }

QWidget *PageViews::pageClient() const { return m_mdi ? static_cast<QWidget *>(m_mdi) : m_stack; }

void PageViews::createViews(QWidget *area, bool childWindows) {
    auto *layout = new QVBoxLayout(area);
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
        connect(m_mdi, &QMdiArea::subWindowActivated, this, &PageViews::updateCoveredViews);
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

void PageViews::onModelChanged(const PageChange &change) {
    {
        Depth sync(m_syncViews);
        switch (change.kind) {
        case PageChange::Inserted:
            m_tabBar->insertTab(change.index, m_model.at(change.index)->tabText);
            adoptInsertedPage(change.index);
            updateTabIcon(change.index);
            break;
        case PageChange::Removed:
            m_tabBar->removeTab(change.index);
            releaseHolder(m_order.takeAt(change.index));
            break;
        case PageChange::Moved:
            m_tabBar->moveTab(change.from, change.index);
            m_order.move(change.from, change.index);
            break;
        case PageChange::Activated:
            showActivePageView();
            break;
        case PageChange::Content:
            if (change.fields & PageChange::TabText) m_tabBar->setTabText(change.index, m_model.at(change.index)->tabText);
            if (change.fields & PageChange::Icon) updateTabIcon(change.index);
            if (change.fields & (PageChange::Mark | PageChange::Sleep)) m_tabBar->update();
            break;
        }
        if (m_tabBar->currentIndex() != m_model.activeIndex()) m_tabBar->setCurrentIndex(m_model.activeIndex());
    }
    if (change.kind == PageChange::Inserted || change.kind == PageChange::Removed) UpdateStripHeight();
}

void PageViews::addTabRowWidget(QWidget *widget) {
    m_tabRow->addWidget(widget, 0, Qt::AlignVCenter);
    m_tabRowWidgets << widget;
}

QList<QWidget *> PageViews::tabRowWidgets() const {
    QList<QWidget *> widgets;
    for (const QPointer<QWidget> &widget : m_tabRowWidgets)
        if (widget) widgets << widget;
    return widgets;
}

void PageViews::SetTabsAtBottom(bool bottom) {
    auto *column = static_cast<QVBoxLayout *>(m_area->layout());
    column->removeWidget(m_tabStrip);
    column->insertWidget(bottom ? column->count() : 0, m_tabStrip);
    m_tabBar->setShape(bottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
    m_tabRow->setAlignment(m_tabBar, bottom ? Qt::AlignTop : Qt::AlignBottom);
    UpdateStripHeight();
}

int PageViews::StripRows() const { return m_tabBar->rowCount(); }

void PageViews::UpdateStripHeight() {
    const int rows = StripRows();
    if (m_model.count() == 0 || rows < 1) return;
    const int rowHeight = m_tabBar->tabRect(0).height();
    m_tabStrip->setRowsHeight(rows * rowHeight + 5, rowHeight + 5);
}

// ---- holders ----

void PageViews::adoptInsertedPage(int index) {
    TkrWebBrowser *browser = m_model.browserAt(index);
    // The active page is still the one before: a new page that becomes active does so after this.
    TkrMDIForm *activeForm = formOf(activeBrowser());
    const PageHolder holder = createHolder(browser, activeForm);
    m_order.insert(index, browser);
    m_holders.insert(browser, holder);
    if (!holder.form) return;
    m_pageOfForm.insert(holder.form, browser);
    holder.form->onCloseRequest = [this, browser] { Q_EMIT closeRequested(browser); };
    holder.form->setWindowTitle(Msg("CKR_LoadingDoc"));
    placeNewWindow(holder.form, activeForm);
}

PageViews::PageHolder PageViews::createHolder(TkrWebBrowser *browser, const TkrMDIForm *activeForm) {
    PageHolder holder;
    holder.panel = new QWidget;
    holder.panel->setObjectName(QStringLiteral("pnlPage"));
    holder.panel->setAutoFillBackground(true);
    if (m_mdi) {
        holder.form = new TkrMDIForm;
        holder.form->setAttribute(Qt::WA_DeleteOnClose, false);
        // The active page's window, also while the focus is outside the area (the address bar).
        holder.form->placementState =
            activeForm ? MirroredPlacementState(activeForm->shownPlacementState()) : PlacementState::Maximized;
        holder.form->setWidget(holder.panel);
        holder.form->installEventFilter(this);
        // The window that came to the front holds the active page.
        connect(holder.form, &TkrMDIForm::activated, this, [this, form = holder.form] {
            if (const int index = m_model.indexOf(m_pageOfForm.value(form)); index >= 0) m_model.setActive(index);
        });
        connect(
            holder.form, &TkrMDIForm::minimized, this, [this, form = holder.form] { activateFrontWindowInsteadOf(form); },
            Qt::QueuedConnection);
        m_mdi->addSubWindow(holder.form);
    } else {
        holder.panel->hide();
        holder.panel->setUpdatesEnabled(false);
        m_stack->addWidget(holder.panel);
    }
    auto *panelLayout = new QVBoxLayout(holder.panel);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    // A child window's page is shown only once it is known not to lie behind others: a page
    // view that was shown once keeps its drawing memory.
    if (m_mdi) browser->hide();
    panelLayout->addWidget(browser);
    return holder;
}

// Showing a new window activates it; the active page's window stays in front (a new page that
// becomes active comes to the front when it does).
void PageViews::placeNewWindow(TkrMDIForm *form, TkrMDIForm *activeForm) {
    {
        Depth placing(m_placingWindow);
        form->applyPlacementState();
        m_mdi->setActiveSubWindow(activeForm ? activeForm : form);
    }
    updateCoveredViews();
}

void PageViews::releaseHolder(TkrWebBrowser *browser) {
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
    m_dying.append({outer, browser});
    m_nextHolderDeletion.post();
    updateCoveredViews();
}

// The page leaves its document; a page that has not finished leaving after a while goes anyway.
void PageViews::startLeaving(Dying &dying) {
    constexpr int kLeaveMs = 1000;
    dying.leaving = true;
    const QPointer<QWidget> holder = dying.holder;
    const auto left = [this, holder] { markLeft(holder); };
    QTimer::singleShot(kLeaveMs, this, left);
    if (dying.browser && m_leaveDocument) m_leaveDocument(dying.browser, left);
    else left();
}

void PageViews::markLeft(const QWidget *holder) {
    for (Dying &dying : m_dying)
        if (dying.holder == holder) dying.left = true;
    m_nextHolderDeletion.post();
}

// Released holders are deleted from the event loop (the engine may still be inside one of its
// callbacks), one at a time, each once its page has left its document: leaving and destroying a
// page each take the engine a moment, and closing all pages would otherwise take them all in
// one turn.
void PageViews::deleteNextHolder() {
    m_dying.removeIf([](const Dying &dying) { return !dying.holder; });
    if (m_dying.isEmpty() || m_deletingHolder) return;
    Dying &next = m_dying.first();
    if (!next.left) {
        if (!next.leaving) startLeaving(next);
        return;
    }
    m_deletingHolder = next.holder;
    connect(m_deletingHolder, &QObject::destroyed, this, [this] { m_nextHolderDeletion.post(); });
    m_deletingHolder->deleteLater();
}

TkrMDIForm *PageViews::childFormAt(int index) const { return formOf(m_model.browserAt(index)); }

void PageViews::setWindowTitleOf(const TkrWebBrowser *browser, const QString &title) {
    if (TkrMDIForm *form = formOf(browser)) form->setWindowTitle(title);
}

// One icon per state: a new icon for every progress step would leave a trail of pixmaps in Qt's
// pixmap cache, each drawn once under a key of its own.
QIcon PageViews::stateIcon(int image) {
    auto found = m_stateIcons.constFind(image);
    if (found == m_stateIcons.constEnd()) found = m_stateIcons.insert(image, drawStateIcon(image));
    return *found;
}

void PageViews::updateTabIcon(int index) {
    const TPageRec *rec = m_model.at(index);
    if (!rec) return;
    const QIcon favIcon = rec->Browser->FavIcon();
    const bool showFavIcon = (rec->imageIndex == kImageComplete || rec->imageIndex == kImageIdle) && !favIcon.isNull();
    m_tabBar->setTabIcon(index, showFavIcon ? favIcon : stateIcon(rec->imageIndex));
    m_tabBar->setTabData(index, rec->imageIndex);
    if (TkrMDIForm *form = formOf(rec->Browser)) form->setWindowIcon(favIcon.isNull() ? stateIcon(kImageIdle) : favIcon);
}

// ---- showing the active page ----

void PageViews::showActivePageView() {
    const PageHolder holder = m_holders.value(activeBrowser());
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
void PageViews::showStackPanel(QWidget *panel) {
    QWidget *previous = m_stack->currentWidget();
    panel->setUpdatesEnabled(true);
    if (previous == panel) return;
    m_stack->setCurrentWidget(panel);
    if (previous) previous->setUpdatesEnabled(false);
}

// A child window hidden entirely behind others does not show its page: a hidden page view is
// neither laid out nor painted by the engine, which is most of the cost of many open pages.
void PageViews::updateCoveredViews() {
    if (!m_mdi || m_placingWindow) return;
    const QList<QMdiSubWindow *> windows = m_mdi->subWindowList(QMdiArea::StackingOrder);
    QRegion covered;
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        const QMdiSubWindow *window = *it;
        TkrWebBrowser *browser = m_pageOfForm.value(window);
        if (!browser || window->isHidden() || window->isMinimized()) continue;
        const QRect bounds = window->geometry();
        // Maximised windows all cover one rectangle: the common case needs no region arithmetic.
        const bool hidden =
            (covered.rectCount() == 1 && covered.boundingRect().contains(bounds)) || (QRegion(bounds) - covered).isEmpty();
        if (browser->isHidden() != hidden) browser->setVisible(!hidden);
        covered += bounds;
    }
}

void PageViews::activateFrontWindowInsteadOf(const TkrMDIForm *minimized) {
    if (!m_mdi || formOf(activeBrowser()) != minimized || !minimized->isMinimized()) return;
    const QList<QMdiSubWindow *> windows = m_mdi->subWindowList(QMdiArea::StackingOrder);
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if (*it == minimized || (*it)->isHidden() || (*it)->isMinimized()) continue;
        if (const int index = m_model.indexOf(m_pageOfForm.value(*it)); index >= 0) m_model.setActive(index);
        return;
    }
}

void PageViews::raiseChildWindowOf(QWidget *widget) {
    if (widget->window() != m_area->window()) return;
    for (QWidget *w = widget; w && w != m_mdi; w = w->parentWidget()) {
        auto *form = qobject_cast<TkrMDIForm *>(w);
        if (!form) continue;
        if (form->mdiArea() == m_mdi && m_mdi->activeSubWindow() != form) m_mdi->setActiveSubWindow(form);
        return;
    }
}

bool PageViews::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_tabBar) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange || event->type() == QEvent::LayoutRequest)
            UpdateStripHeight();
        return false;
    }
    if (m_mdi && qobject_cast<TkrMDIForm *>(watched)) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
        case QEvent::ZOrderChange:
            m_coveredViewsUpdate.post();
            break;
        default:
            break;
        }
        return false;
    }
    if (m_mdi && watched == m_mdi->viewport() && event->type() == QEvent::Resize) {
        // Maximised and half windows follow the client area, once the resizing has settled.
        for (int i = 0; i < m_model.count(); ++i) {
            TkrMDIForm *form = childFormAt(i);
            if (form && form->placementState != PlacementState::Minimized) form->PostPlacementRefresh();
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- child-window arrangement ----

void PageViews::ArrangeMaximize(bool all) {
    TkrMDIForm *active = formOf(activeBrowser());
    if (!active) return;
    const PlacementState state =
        active->placementState == PlacementState::Maximized ? PlacementState::Normal : PlacementState::Maximized;
    for (int i = 0; i < m_model.count(); ++i)
        if (TkrMDIForm *form = childFormAt(i); form && (all || form == active)) form->setPlacementState(state);
    showActivePageView();
}

void PageViews::ArrangeCascade() {
    if (!m_mdi) return;
    for (int i = 0; i < m_model.count(); ++i) childFormAt(i)->applyPlacementState(PlacementState::Normal);
    m_mdi->cascadeSubWindows();
    showActivePageView();
}

void PageViews::ArrangeTiled(bool sideBySide) {
    if (!m_mdi || m_model.count() == 0) return;
    const QRect client = m_mdi->viewport()->rect();
    const int n = m_model.count();
    for (int i = 0; i < n; ++i) {
        TkrMDIForm *form = childFormAt(i);
        form->applyPlacementState(PlacementState::Normal);
        if (sideBySide) {
            const int width = client.width() / n;
            form->setGeometry(i * width, 0, i == n - 1 ? client.width() - i * width : width, client.height());
        } else {
            const int height = client.height() / n;
            form->setGeometry(0, i * height, client.width(), i == n - 1 ? client.height() - i * height : height);
        }
    }
    showActivePageView();
}

void PageViews::ArrangeHalves(bool sideBySide) {
    TkrMDIForm *active = formOf(activeBrowser());
    if (!active) return;
    const PlacementState activeState = active->placementState;
    const int activeIndex = m_model.activeIndex();
    for (int i = 0; i < m_model.count(); ++i)
        childFormAt(i)->applyPlacementState(ArrangedHalf(sideBySide, i, activeIndex, activeState));
    showActivePageView();
}

}  // namespace ondrel
