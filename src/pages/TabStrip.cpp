// The tab strip's behaviour on the pages (mouse rules, menus, marks, settings) and the
// arrangement of the child windows.

#include "PageArea.h"

#include "i18n/TkrTrans.h"

#include "PageRules.h"
#include "TabsMenu.h"
#include "nav/UrlFunctions.h"
#include "i18n/Messages.h"
#include "settings/TkrSettings.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QRegion>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

namespace ondrel {

namespace {

// A colour setting: a colour reference, or a system colour (high bit set) taken from the palette.
QColor settingColor(int ref, const QColor &system) {
    if (quint32(ref) & 0x80000000u) return system;
    return ColorFromRef(ref);
}

QIcon swatchIcon(const QColor &color) {
    QPixmap pixmap(64, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(QRect(0, 0, 63, 13), color);
    painter.setPen(Qt::black);
    painter.drawRect(QRect(0, 0, 63, 13));
    return QIcon(pixmap);
}

}  // namespace

PressWatcher::PressWatcher(std::function<void(QWidget *)> onPress, QObject *parent)
    : QObject(parent), m_onPress(std::move(onPress)) {
    qApp->installEventFilter(this);
}

bool PressWatcher::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) m_onPress(static_cast<QWidget *>(watched));
    return false;
}

void PageArea::ApplyTabSettings() {
    TkrPageControl::Colors colors;
    const QColor windowText = palette().color(QPalette::WindowText);
    colors.styleDrawing = m_settings.TabWinDefColor();
    colors.active = settingColor(m_settings.ActiveTabColor(), palette().color(QPalette::Button));
    colors.activeText = settingColor(m_settings.ActiveTabFontColor(), windowText);
    colors.inactive = settingColor(m_settings.InactiveTabColor(), palette().color(QPalette::Button));
    colors.inactiveText = settingColor(m_settings.InactiveTabFontColor(), windowText);
    m_tabBar->setColors(colors);
    m_tabBar->setShowHints(m_settings.TabsShowHint());
    m_tabBar->setHintPosition(m_settings.TabsHintPosition());
    // Without the program's scroll buttons the row's own arrows only scroll the row.
    m_tabBar->setScrollMode(m_settings.TabsShowUDBtn() ? m_settings.TabsScrollMode() : 2);
    m_tabBar->setMultiLine(m_settings.TabsMultiLine());
}

TkrPageControl::TabLook PageArea::tabLook(int index) const {
    TkrPageControl::TabLook look;
    const TPageRec *rec = PageAt(index);
    if (!rec) return look;
    look.icon = rec->Browser->FavIcon();
    look.imageIndex = rec->imageIndex;
    look.mark = rec->markColor;
    const QString title = rec->Browser->LastTitle();
    const QString address = DisplayAddress(pageUrl(index));
    if (!title.isEmpty() || !address.isEmpty()) look.hint = title + QLatin1Char('\n') + address;
    return look;
}

int PageArea::PageMark(int index) const {
    const TPageRec *rec = PageAt(index);
    return rec ? rec->markColor : -1;
}

void PageArea::connectTabStrip() {
    m_tabBar->setDragDataProvider([this](int index, QMimeData &data) {
        const QString url = pageUrl(index);
        if (!url.isEmpty()) data.setUrls({QUrl(url)});
    });
    connect(m_tabBar, &TkrPageControl::closeButtonClicked, this,
            [this] { PostClosePage(ActivePageBrowser(), CloseMode::AskIfLocked); });
    connect(m_tabBar, &TkrPageControl::tabRightPressed, this, [this](int index, Qt::KeyboardModifiers modifiers) {
        if (m_settings.TabsCtrlRightClose() && modifiers.testFlag(Qt::ControlModifier)) {
            PostClosePage(BrowserAt(index), CloseMode::AskIfLocked);
            return;
        }
        // The tab menu works on the tab that was clicked.
        SetActivePage(index);
    });
    connect(m_tabBar, &TkrPageControl::tabRightReleased, this,
            [this](int, const QPoint &globalPos, Qt::KeyboardModifiers modifiers) {
                if (m_settings.TabsCtrlRightClose() && modifiers.testFlag(Qt::ControlModifier)) return;
                showTabMenu(globalPos);
            });
    connect(m_tabBar, &TkrPageControl::tabMiddlePressed, this, [this](int index) {
        if (m_settings.TabsMBTNClose()) PostClosePage(BrowserAt(index), CloseMode::AskIfLocked);
    });
    connect(m_tabBar, &QTabBar::tabBarClicked, this, [this](int index) {
        // The active page's tab chosen again: a minimised window of it comes back.
        if (index >= 0 && index == ActivePageIndex()) showActivePageView();
    });
    connect(m_tabBar, &TkrPageControl::tabDoubleClicked, this, [this] {
        if (m_settings.TabsDblClose()) PostClosePage(ActivePageBrowser(), CloseMode::AskIfLocked);
        else if (childWindowMode()) ArrangeMaximize(false);
    });
    connect(m_tabBar, &TkrPageControl::tabDropped, this, [this](int from, int to) {
        m_model.move(from, to);
        onActivePageChanged();
    });
    connect(m_tabBar, &TkrPageControl::filesDropped, this, &PageArea::itemsDropped);
    connect(m_tabBar, &TkrPageControl::tabHovered, this, &PageArea::tabHovered);
    connect(m_tabBar, &TkrPageControl::rowCountChanged, this, &PageArea::UpdateStripHeight);
}

void PageArea::showTabMenu(const QPoint &globalPos) {
    if (!m_tabMenu) return;
    if (m_tabBar->tabsAtBottom() && !m_tabMenuReversed) {
        // Opened upwards from the bottom strip, the menu reads from the bottom: reversed once.
        m_tabMenuReversed = true;
        const QList<QAction *> items = m_tabMenu->actions();
        for (QAction *item : items) m_tabMenu->removeAction(item);
        for (auto it = items.crbegin(); it != items.crend(); ++it) m_tabMenu->addAction(*it);
    }
    m_tabMenu->popup(globalPos);
}

QMenu *PageArea::markMenu() {
    if (m_markMenu) return m_markMenu;
    m_markMenu = new QMenu(this);
    m_markMenu->setObjectName(QStringLiteral("pmTabMark"));
    ApplyBuiltInText(*m_markMenu, QStringLiteral("FrmMain"));
    const auto mark = [this](int color) {
        SetPageMark(ActivePageIndex(), color);
        m_tabBar->update();
    };
    QAction *cancel = m_markMenu->addAction(swatchIcon(settingColor(m_settings.ActiveTabColor(), palette().color(QPalette::Button))),
                                            QString());
    cancel->setObjectName(QStringLiteral("actTab_Mark_Cancel"));
    ApplyBuiltInText(*cancel, QStringLiteral("FrmMain"));
    connect(cancel, &QAction::triggered, this, [mark] { mark(-1); });
    m_markMenu->addSeparator();
    for (int color : TabMarkColors()) {
        QAction *entry = m_markMenu->addAction(swatchIcon(ColorFromRef(color)), QString());
        entry->setObjectName(QStringLiteral("actTab_Mark_%1").arg(color, 6, 16, QLatin1Char('0')));
        entry->setData(color);
        connect(entry, &QAction::triggered, this, [mark, color] { mark(color); });
    }
    return m_markMenu;
}

QMenu *PageArea::tabsMenu() {
    if (m_tabsMenu) return m_tabsMenu;
    m_tabsMenu = new TkrTabsMenu(this);
    m_tabsMenu->setObjectName(QStringLiteral("pmTabs"));
    ApplyBuiltInText(*m_tabsMenu, QStringLiteral("FrmMain"));
    m_tabsMenu->setToolTipsVisible(true);
    connect(m_tabsMenu, &QMenu::aboutToShow, this, &PageArea::fillTabsMenu);
    return m_tabsMenu;
}

void PageArea::setTabsMenuAnchor(QWidget *anchor) {
    tabsMenu();
    m_tabsMenu->setAnchor(anchor);
}

bool PageArea::IsPageAvailableOffline(int index) const {
    const TPageRec *rec = PageAt(index);
    if (!rec) return false;
    // A page that completed without an error holds its document in the engine's cache.
    return IsAvailableOffline(pageUrl(index)) || (rec->topComplete && !IsUnavailable(index));
}

void PageArea::fillTabsMenu() {
    QList<QAction *> entries = m_tabsMenu->actions();
    while (entries.size() < m_model.count()) {
        QAction *entry = m_tabsMenu->addAction(QString());
        const int position = int(entries.size());
        connect(entry, &QAction::triggered, this, [this, position] { SetActivePage(position); });
        entries.append(entry);
    }
    QFont plain = m_tabsMenu->font();
    plain.setBold(false);
    QFont bold = plain;
    bold.setBold(true);
    for (int i = 0; i < entries.size(); ++i) {
        QAction *entry = entries.at(i);
        entry->setVisible(i < m_model.count());
        if (i >= m_model.count()) continue;
        const TkrWebBrowser *browser = BrowserAt(i);
        const QString title = CutToBytes(browser->LastTitle().isEmpty() ? pageUrl(i) : browser->LastTitle(), 40);
        entry->setText(QStringLiteral("%1. %2").arg(i + 1).arg(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&"))));
        entry->setToolTip(pageUrl(i));
        entry->setFont(i == ActivePageIndex() ? bold : plain);  // the active page's entry is the default one
        const TkrPageControl::TabLook look = tabLook(i);
        m_tabsMenu->setEntryLook(entry, {look.icon, look.imageIndex, IsPageAvailableOffline(i)});
    }
}

// ---- child-window arrangement ----

bool PageArea::eventFilter(QObject *watched, QEvent *event) {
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
        case QEvent::ZOrderChange: m_coveredViewsUpdate.post(); break;
        default: break;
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
    return QWidget::eventFilter(watched, event);
}

void PageArea::activateFrontWindowInsteadOf(const TkrMDIForm *minimized) {
    if (!m_mdi || childFormAt(ActivePageIndex()) != minimized || !minimized->isMinimized()) return;
    const QList<QMdiSubWindow *> windows = m_mdi->subWindowList(QMdiArea::StackingOrder);
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if (*it == minimized || (*it)->isHidden() || (*it)->isMinimized()) continue;
        if (const int index = IndexOf(m_pageOfForm.value(*it)); index >= 0) m_model.setActive(index);
        return;
    }
}

void PageArea::raiseChildWindowOf(QWidget *widget) {
    if (widget->window() != window()) return;
    for (QWidget *w = widget; w && w != m_mdi; w = w->parentWidget()) {
        auto *form = qobject_cast<TkrMDIForm *>(w);
        if (!form) continue;
        if (form->mdiArea() == m_mdi && m_mdi->activeSubWindow() != form) m_mdi->setActiveSubWindow(form);
        return;
    }
}

// A child window hidden entirely behind others does not show its page: a hidden page view is
// neither laid out nor painted by the engine, which is most of the cost of many open pages.
void PageArea::updateCoveredViews() {
    if (!m_mdi || m_placingWindow) return;
    const QList<QMdiSubWindow *> windows = m_mdi->subWindowList(QMdiArea::StackingOrder);
    QRegion covered;
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        const QMdiSubWindow *window = *it;
        TkrWebBrowser *browser = m_pageOfForm.value(window);
        if (!browser || window->isHidden() || window->isMinimized()) continue;
        const QRect bounds = window->geometry();
        // Maximised windows all cover one rectangle: the common case needs no region arithmetic.
        const bool hidden = (covered.rectCount() == 1 && covered.boundingRect().contains(bounds)) ||
                            (QRegion(bounds) - covered).isEmpty();
        if (browser->isHidden() != hidden) browser->setVisible(!hidden);
        covered += bounds;
    }
}

void PageArea::ArrangeMaximize(bool all) {
    TkrMDIForm *active = childFormAt(ActivePageIndex());
    if (!active) return;
    const PlacementState state =
        active->placementState == PlacementState::Maximized ? PlacementState::Normal : PlacementState::Maximized;
    for (int i = 0; i < m_model.count(); ++i)
        if (TkrMDIForm *form = childFormAt(i); form && (all || form == active)) form->setPlacementState(state);
    showActivePageView();
}

void PageArea::ArrangeCascade() {
    if (!m_mdi) return;
    for (int i = 0; i < m_model.count(); ++i) childFormAt(i)->applyPlacementState(PlacementState::Normal);
    m_mdi->cascadeSubWindows();
    showActivePageView();
}

void PageArea::ArrangeTiled(bool sideBySide) {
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

void PageArea::ArrangeHalves(bool sideBySide) {
    TkrMDIForm *active = childFormAt(ActivePageIndex());
    if (!active) return;
    const PlacementState activeState = active->placementState;
    for (int i = 0; i < m_model.count(); ++i)
        childFormAt(i)->applyPlacementState(ArrangedHalf(sideBySide, i, ActivePageIndex(), activeState));
    showActivePageView();
}

}  // namespace ondrel
