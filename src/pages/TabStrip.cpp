// The tab strip's behaviour on the pages (mouse rules, menus, marks, settings) and the
// arrangement of the child windows.

#include "PageArea.h"

#include "PageRules.h"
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
    m_tabBar->setScrollMode(m_settings.TabsScrollMode());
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
    m_markMenu = new QMenu(tr("&Mark"), this);
    m_markMenu->setObjectName(QStringLiteral("pmTabMark"));
    const auto mark = [this](int color) {
        SetPageMark(ActivePageIndex(), color);
        m_tabBar->update();
    };
    QAction *cancel = m_markMenu->addAction(swatchIcon(settingColor(m_settings.ActiveTabColor(), palette().color(QPalette::Button))),
                                            tr("Cancel"));
    cancel->setObjectName(QStringLiteral("actTab_Mark_Cancel"));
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
    m_tabsMenu = new QMenu(tr("&Tabs"), this);
    m_tabsMenu->setObjectName(QStringLiteral("pmTabs"));
    m_tabsMenu->setToolTipsVisible(true);
    connect(m_tabsMenu, &QMenu::aboutToShow, this, &PageArea::fillTabsMenu);
    return m_tabsMenu;
}

void PageArea::fillTabsMenu() {
    QList<QAction *> entries = m_tabsMenu->actions();
    while (entries.size() < m_model.count()) {
        QAction *entry = m_tabsMenu->addAction(QString());
        const int position = int(entries.size());
        connect(entry, &QAction::triggered, this, [this, position] { SetActivePage(position); });
        entries.append(entry);
    }
    for (int i = 0; i < entries.size(); ++i) {
        QAction *entry = entries.at(i);
        entry->setVisible(i < m_model.count());
        if (i >= m_model.count()) continue;
        const TkrWebBrowser *browser = BrowserAt(i);
        const QString title = CutToBytes(browser->LastTitle().isEmpty() ? pageUrl(i) : browser->LastTitle(), 40);
        entry->setText(QStringLiteral("%1. %2").arg(i + 1).arg(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&"))));
        entry->setToolTip(pageUrl(i));
        QFont font = m_tabsMenu->font();
        font.setBold(i == ActivePageIndex());  // the active page's entry is the default one
        entry->setFont(font);
        // The state gauge at x 0 and the page icon at x 4.
        QPixmap picture(20, 16);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        const TkrPageControl::TabLook look = tabLook(i);
        (look.icon.isNull() ? DefaultPageIcon() : look.icon).paint(&painter, QRect(4, 0, 16, 16));
        DrawStateGauge(painter, 0, 1, look.imageIndex, 1);
        painter.end();
        entry->setIcon(QIcon(picture));
    }
}

// ---- child-window arrangement ----

bool PageArea::eventFilter(QObject *watched, QEvent *event) {
    if (m_mdi && qobject_cast<TkrMDIForm *>(watched)) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
        case QEvent::ZOrderChange: updateCoveredViews(); break;
        default: break;
        }
        return false;
    }
    if (m_mdi && watched == m_mdi->viewport() && event->type() == QEvent::Resize) {
        // Maximised and half windows follow the client area.
        for (int i = 0; i < m_model.count(); ++i) {
            TkrMDIForm *form = childFormAt(i);
            if (form && form->placementState != PlacementState::Normal && form->placementState != PlacementState::Minimized)
                form->applyPlacementState();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A child window hidden entirely behind others does not show its page: a hidden page view is
// neither laid out nor painted by the engine, which is most of the cost of many open pages.
void PageArea::updateCoveredViews() {
    if (!m_mdi || m_placingWindow) return;
    QHash<const QMdiSubWindow *, TkrWebBrowser *> pageOf;
    for (auto it = m_holders.cbegin(); it != m_holders.cend(); ++it)
        if (it.value().form) pageOf.insert(it.value().form, const_cast<TkrWebBrowser *>(it.key()));
    const QList<QMdiSubWindow *> windows = m_mdi->subWindowList(QMdiArea::StackingOrder);
    QRegion covered;
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        const QMdiSubWindow *window = *it;
        TkrWebBrowser *browser = pageOf.value(window);
        if (!browser || window->isHidden() || window->isMinimized()) continue;
        const QRect bounds = window->geometry();
        const bool hidden = (QRegion(bounds) - covered).isEmpty();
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
