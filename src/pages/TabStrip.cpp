// The tab strip's behaviour on the pages: mouse rules, menus, marks, settings.

#include "PageViews.h"

#include "PageRules.h"
#include "TabsMenu.h"
#include "common/DropData.h"
#include "host/ZTWebBrowser.h"
#include "i18n/TkrTrans.h"
#include "settings/TkrSettings.h"

#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

namespace ondrel {

namespace {

// A colour setting: a colour reference, or a system colour (high bit set) taken from the palette.
QColor settingColor(int ref, const QColor &system) {
    // Any value with the top bit set, which includes every negative int, takes the palette colour;
    // only the others go through ColorFromRef.
    if (quint32(ref) & 0x80000000u) return system;
    return ColorFromRef(ref);
}

QIcon swatchIcon(const QColor &color) {
    // The 63×13 rectangle is one pixel smaller than the 64×14 pixmap because a one-pixel outline
    // from drawRect reaches one pixel past the right and bottom edges, so the black frame ends
    // exactly at the pixmap's border.
    QPixmap pixmap(64, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(QRect(0, 0, 63, 13), color);
    painter.setPen(Qt::black);
    painter.drawRect(QRect(0, 0, 63, 13));
    return QIcon(pixmap);
}

}  // namespace

void PageViews::ApplyTabSettings() {
    // Colours are read from the settings on each call, so this must run again after they change;
    // the palette supplies the fallbacks: Button for both tab fills and WindowText for both
    // captions.
    TkrPageControl::Colors colors;
    const QColor windowText = m_area->palette().color(QPalette::WindowText);
    colors.styleDrawing = m_settings.TabWinDefColor();
    colors.active = settingColor(m_settings.ActiveTabColor(), m_area->palette().color(QPalette::Button));
    colors.activeText = settingColor(m_settings.ActiveTabFontColor(), windowText);
    colors.inactive = settingColor(m_settings.InactiveTabColor(), m_area->palette().color(QPalette::Button));
    colors.inactiveText = settingColor(m_settings.InactiveTabFontColor(), windowText);
    m_tabBar->setColors(colors);
    m_tabBar->setShowHints(m_settings.TabsShowHint());
    m_tabBar->setHintPosition(m_settings.TabsHintPosition());
    // Without the program's scroll buttons the row's own arrows only scroll the row.
    m_tabBar->setScrollMode(m_settings.TabsShowUDBtn() ? m_settings.TabsScrollMode() : 2);
    m_tabBar->setMultiLine(m_settings.TabsMultiLine());
}

TkrPageControl::TabLook PageViews::tabLook(int index) const {
    // An index the model has no record for gives a default-constructed look.
    TkrPageControl::TabLook look;
    const TPageRec *rec = m_model.at(index);
    if (!rec) return look;
    look.icon = rec->Browser->FavIcon();
    look.imageIndex = rec->imageIndex;
    look.mark = rec->markColor;
    look.asleep = rec->sleep != PageSleep::Awake;
    const QString title = rec->Browser->LastTitle();
    const QString address = ReadableAddress(AddressOf(*rec));
    // The hint is title and address on two lines; with only an address it starts with an empty
    // line, and with neither there is no hint at all.
    if (!title.isEmpty() || !address.isEmpty()) look.hint = title + QLatin1Char('\n') + address;
    return look;
}

void PageViews::connectTabStrip() {
    m_tabBar->setDragDataProvider([this](int index, QMimeData &data) {
        // A tab goes out as its page's address and title, for the links bar, the trees and other programs.
        const TPageRec *rec = m_model.at(index);
        const QString url = rec ? AddressOf(*rec) : QString();
        if (!url.isEmpty()) SetUrlDragData(data, url, rec->Browser ? rec->Browser->LastTitle() : QString());
    });
    connect(m_tabBar, &TkrPageControl::closeButtonClicked, this, [this] { Q_EMIT closeRequested(activeBrowser()); });
    connect(m_tabBar, &TkrPageControl::tabRightPressed, this, [this](int index, Qt::KeyboardModifiers modifiers) {
        // A Ctrl+right press with this setting closes the page without making it active.
        if (m_settings.TabsCtrlRightClose() && modifiers.testFlag(Qt::ControlModifier)) {
            Q_EMIT closeRequested(m_model.browserAt(index));
            return;
        }
        // The tab menu works on the tab that was clicked.
        m_model.setActive(index);
    });
    connect(m_tabBar, &TkrPageControl::tabRightReleased, this,
            [this](int, const QPoint &globalPos, Qt::KeyboardModifiers modifiers) {
                // The same test as on the press, so a Ctrl+right click that closed a page opens no
                // menu.
                if (m_settings.TabsCtrlRightClose() && modifiers.testFlag(Qt::ControlModifier)) return;
                showTabMenu(globalPos);
            });
    connect(m_tabBar, &TkrPageControl::tabMiddlePressed, this, [this](int index) {
        if (m_settings.TabsMBTNClose()) Q_EMIT closeRequested(m_model.browserAt(index));
    });
    connect(m_tabBar, &QTabBar::tabBarClicked, this, [this](int index) {
        // The active page's tab chosen again: a minimised window of it comes back.
        if (index >= 0 && index == m_model.activeIndex()) showActivePageView();
    });
    connect(m_tabBar, &TkrPageControl::tabDoubleClicked, this, [this] {
        // Closing wins when the setting is on; otherwise only child-window mode reacts, with
        // ArrangeMaximize(false), and a stack of panels ignores the double click.
        if (m_settings.TabsDblClose()) Q_EMIT closeRequested(activeBrowser());
        else if (childWindowMode()) ArrangeMaximize(false);
    });
    connect(m_tabBar, &TkrPageControl::tabDropped, this, [this](int from, int to) {
        // The model is reordered before tabMoved is emitted, so listeners already see the new
        // order.
        m_model.move(from, to);
        Q_EMIT tabMoved();
    });
    connect(m_tabBar, &TkrPageControl::filesDropped, this, &PageViews::itemsDropped);
    connect(m_tabBar, &TkrPageControl::tabHovered, this, &PageViews::tabHovered);
    connect(m_tabBar, &TkrPageControl::rowCountChanged, this, &PageViews::UpdateStripHeight);
}

void PageViews::showTabMenu(const QPoint &globalPos) {
    if (!m_tabMenu) return;
    // The flag makes the reversal happen only once, the first time the menu opens from a bottom
    // strip.
    if (m_tabBar->tabsAtBottom() && !m_tabMenuReversed) {
        // Opened upwards from the bottom strip, the menu reads from the bottom: reversed once.
        m_tabMenuReversed = true;
        // The actions are copied first, removed, then added back from last to first, so the same
        // actions appear in the opposite order.
        const QList<QAction *> items = m_tabMenu->actions();
        for (QAction *item : items) m_tabMenu->removeAction(item);
        for (auto it = items.crbegin(); it != items.crend(); ++it) m_tabMenu->addAction(*it);
    }
    m_tabMenu->popup(globalPos);
}

QMenu *PageViews::markMenu() {
    // Built on the first call and parented to the page area; later calls return the same menu.
    if (m_markMenu) return m_markMenu;
    m_markMenu = new QMenu(m_area);
    m_markMenu->setObjectName(QStringLiteral("pmTabMark"));
    ApplyBuiltInText(*m_markMenu, QStringLiteral("FrmMain"));
    // The mark goes to whichever page is active when an entry is triggered, not when the menu was
    // built, and the tab bar is repainted to show it.
    const auto mark = [this](int color) {
        m_model.setMark(m_model.activeIndex(), color);
        m_tabBar->update();
    };
    // The first entry shows the active tab colour and clears the mark by passing -1.
    QAction *cancel = m_markMenu->addAction(
        swatchIcon(settingColor(m_settings.ActiveTabColor(), m_area->palette().color(QPalette::Button))), QString());
    cancel->setObjectName(QStringLiteral("actTab_Mark_Cancel"));
    ApplyBuiltInText(*cancel, QStringLiteral("FrmMain"));
    connect(cancel, &QAction::triggered, this, [mark] { mark(-1); });
    m_markMenu->addSeparator();
    for (int color : TabMarkColors()) {
        QAction *entry = m_markMenu->addAction(swatchIcon(ColorFromRef(color)), QString());
        // The object name carries the colour as six hex digits, e.g. 255 gives
        // "actTab_Mark_0000ff".
        entry->setObjectName(QStringLiteral("actTab_Mark_%1").arg(color, 6, 16, QLatin1Char('0')));
        entry->setData(color);
        connect(entry, &QAction::triggered, this, [mark, color] { mark(color); });
    }
    return m_markMenu;
}

QMenu *PageViews::tabsMenu() {
    // Created on first use; its entries are only filled in aboutToShow, just before each opening.
    if (m_tabsMenu) return m_tabsMenu;
    m_tabsMenu = new TkrTabsMenu(m_area);
    m_tabsMenu->setObjectName(QStringLiteral("pmTabs"));
    ApplyBuiltInText(*m_tabsMenu, QStringLiteral("FrmMain"));
    m_tabsMenu->setToolTipsVisible(true);
    connect(m_tabsMenu, &QMenu::aboutToShow, this, &PageViews::fillTabsMenu);
    return m_tabsMenu;
}

void PageViews::setTabsMenuAnchor(QWidget *anchor) {
    // Makes sure the menu exists before the anchor is set on it.
    tabsMenu();
    m_tabsMenu->setAnchor(anchor);
}

void PageViews::fillTabsMenu() {
    // Entries are reused between openings and never removed: the list only grows to the page
    // count, and entries beyond it are hidden.
    QList<QAction *> entries = m_tabsMenu->actions();
    while (entries.size() < m_model.count()) {
        QAction *entry = m_tabsMenu->addAction(QString());
        const int position = int(entries.size());
        // Each entry is bound to a position, not a page: the fifth entry activates index 4,
        // whichever page is there when it is triggered.
        connect(entry, &QAction::triggered, this, [this, position] { m_model.setActive(position); });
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
        const TPageRec &rec = *m_model.at(i);
        const QString address = AddressOf(rec);
        // The caption is the title, or the address when the title is empty, passed through
        // CutToBytes with 40.
        const QString title = CutToBytes(rec.Browser->LastTitle().isEmpty() ? address : rec.Browser->LastTitle(), 40);
        // Ampersands are doubled so the menu shows them instead of taking them as mnemonics, e.g.
        // page 3 titled "A&B" reads "3. A&&B".
        entry->setText(QStringLiteral("%1. %2").arg(i + 1).arg(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&"))));
        entry->setToolTip(address);
        entry->setFont(i == m_model.activeIndex() ? bold : plain);  // the active page's entry is the default one
        const TkrPageControl::TabLook look = tabLook(i);
        // The menu's own style draws each entry from this look: the tab's icon, gauge and sleep
        // state plus whether the page can be shown offline.
        m_tabsMenu->setEntryLook(entry, {look.icon, look.imageIndex, PageAvailableOffline(rec), look.asleep});
    }
}

}  // namespace ondrel
