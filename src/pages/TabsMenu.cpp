#include "TabsMenu.h"

#include "PageControl.h"

#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionMenuItem>

namespace ondrel {

namespace {

constexpr int kBottomRoom = 40;
constexpr int kLeastRoom = 100;  // below this the menu may open upwards
constexpr int kIconX = 4;
constexpr int kCaptionX = 22;
constexpr int kFillX = 20;

// Draws the menu's page entries itself and lets long menus scroll instead of forming columns.
class TabsMenuStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *ret) const override {
        if (hint == SH_Menu_Scrollable) return 1;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (type != CT_MenuItem || !item || item->menuItemType != QStyleOptionMenuItem::Normal) return result;
        const int caption =
            QFontMetrics(item->font).horizontalAdvance(QString(item->text).replace(QStringLiteral("&&"), QStringLiteral("&")));
        return result.expandedTo(QSize(kCaptionX + caption + 16, 20));
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override {
        const auto *menu = qobject_cast<const TkrTabsMenu *>(widget);
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        const QAction *entry = menu && item && element == CE_MenuItem ? menu->actionAt(option->rect.center()) : nullptr;
        const TkrTabsMenu::EntryLook *look = entry ? menu->entryLook(entry) : nullptr;
        if (!look) return QProxyStyle::drawControl(element, option, painter, widget);
        drawEntry(*item, *look, painter);
    }

private:
    static void drawEntry(const QStyleOptionMenuItem &item, const TkrTabsMenu::EntryLook &look, QPainter *painter) {
        const QRect r = item.rect;
        const bool selected = item.state & State_Selected;
        painter->save();
        if (selected)
            painter->fillRect(QRect(r.left() + kFillX, r.top(), r.width() - kFillX, r.height()), item.palette.highlight());
        DrawStateGauge(*painter, r.left(), r.top() + (r.height() - 14) / 2, look.imageIndex, 1);
        QFont font = item.font;
        if (look.asleep) {
            painter->setOpacity(kAsleepOpacity);
            font.setItalic(true);
        }
        (look.icon.isNull() ? DefaultPageIcon() : look.icon)
            .paint(painter, QRect(r.left() + kIconX, r.top() + (r.height() - 16) / 2, 16, 16));
        QColor text = item.palette.color(QPalette::Active, QPalette::WindowText);
        if (selected) text = item.palette.color(QPalette::Active, QPalette::HighlightedText);
        else if (!look.availableOffline) text = item.palette.color(QPalette::Disabled, QPalette::WindowText);
        painter->setPen(text);
        painter->setFont(font);
        const QRect caption(r.left() + kCaptionX, r.top(), r.width() - kCaptionX - 4, r.height());
        painter->drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                          item.text.section(QLatin1Char('\t'), 0, 0));
        painter->restore();
    }
};

}  // namespace

TkrTabsMenu::TkrTabsMenu(QWidget *parent) : QMenu(parent) {
    auto *style = new TabsMenuStyle;
    style->setParent(this);
    setStyle(style);
    // Before the menu takes its size: the limit depends on where its anchor is now.
    connect(this, &QMenu::aboutToShow, this, &TkrTabsMenu::limitHeight);
}

TkrTabsMenu::~TkrTabsMenu() = default;

const TkrTabsMenu::EntryLook *TkrTabsMenu::entryLook(const QAction *entry) const {
    const auto it = m_looks.constFind(entry);
    return it == m_looks.cend() ? nullptr : &it.value();
}

int TkrTabsMenu::HeightLimitBelow(const QPoint &globalTop, const QRect &monitor) {
    return qMax(0, monitor.bottom() - kBottomRoom - globalTop.y());
}

QPoint TkrTabsMenu::PlaceAtAnchor(const QSize &menu, const QRect &anchor, const QRect &monitor) {
    const QPoint below(anchor.left(), anchor.bottom() + 1);
    int x = below.x();
    if (x + menu.width() > monitor.right() + 1) {
        // Flipped to end where the anchor ends; when even that does not fit, at the monitor's edge.
        const int flipped = anchor.right() + 1 - menu.width();
        x = flipped >= monitor.left() ? flipped : monitor.right() + 1 - menu.width();
    }
    x = qMax(monitor.left(), x);  // a menu wider than the monitor starts at its left edge
    if (HeightLimitBelow(below, monitor) >= qMin(menu.height(), kLeastRoom)) return QPoint(x, below.y());
    return QPoint(x, qMax(monitor.top(), anchor.top() - menu.height()));
}

bool TkrTabsMenu::anchorPlace(QRect &anchor, QRect &monitor) const {
    const QScreen *screen = m_anchor ? m_anchor->screen() : nullptr;
    if (!screen) return false;
    anchor = QRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    monitor = screen->geometry();
    return true;
}

void TkrTabsMenu::limitHeight() {
    QRect anchor, monitor;
    if (!anchorPlace(anchor, monitor)) {
        setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    // Below the anchor down to 40 pixels above the monitor's bottom; without that much room,
    // above the anchor up to the monitor's top.
    const int below = HeightLimitBelow(QPoint(anchor.left(), anchor.bottom() + 1), monitor);
    setMaximumHeight(below >= kLeastRoom ? below : qMax(kLeastRoom, anchor.top() - monitor.top()));
}

void TkrTabsMenu::showEvent(QShowEvent *event) {
    QMenu::showEvent(event);
    // A menu taller than the room scrolls; the system would lift it, but it stays at its button,
    // inside the monitor.
    QRect anchor, monitor;
    if (!anchorPlace(anchor, monitor)) return;
    const QPoint place = PlaceAtAnchor(size(), anchor, monitor);
    if (pos() != place) move(place);
}

}  // namespace ondrel
