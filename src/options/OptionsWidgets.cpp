/*
 * Small helpers for the options pages: placeholder checks for translation addresses, an allowed
 * site's host, conversion between packed colour references and QColor, default custom-colour
 * lines, a gesture validator, a three-tab colour preview and a drawing of either window interface.
 * The functions share no state; TabColorPreview keeps its colours and captions until the next
 * setColors or setCaptions call, and each of those calls repaints it.
 */
#include "OptionsWidgets.h"

#include "nav/UrlFunctions.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QStylePainter>

namespace ondrel {

QString TranslationParameters() {
    return QStringLiteral("[%DOMAIN%], [%SITE%], [%URL%], \n[%UTF8URL%][%EncodeURL%][%UTF8%], %s");
}

bool HasTranslationPlaceholder(const QString &address) {
    static const char *const kPlaceholders[] = {"%s",          "[%DOMAIN%]",    "[%SITE%]", "[%URL%]",
                                                "[%UTF8URL%]", "[%EncodeURL%]", "[%UTF8%]"};
    for (const char *placeholder : kPlaceholders)
        if (address.contains(QLatin1String(placeholder), Qt::CaseInsensitive)) return true;
    return false;
}

// Trimming and lower-casing happen before the host is taken, so " Example.COM " and "example.com"
// give the same result.
QString AllowedSiteOf(const QString &text) { return ExtractHost(text.trimmed().toLower()); }

QColor ColorOfRef(int ref, const QColor &system) {
    const quint32 value = quint32(ref);
    // Any set bit in the top byte returns the given system colour unchanged.
    if (value & 0xFF000000u) return system;
    // The low byte is red: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

int RefOfColor(const QColor &color) { return color.red() | (color.green() << 8) | (color.blue() << 16); }

QStringList DefaultCustomColors() {
    static const char *const kColors[] = {"EB8876", "FFCBBD", "F7CBC6", "800000", "808000", "808080", "C0C0C0",  "0000FF",
                                          "00FF00", "00FFFF", "FF0000", "FF00FF", "FFFF00", "FFFFFF", "1FFFFFF", "AAAAAA"};
    QStringList lines;
    // Line i is "Color", the letter i places after A, "=" and table entry i, so the table needs
    // all sixteen entries.
    for (int i = 0; i < 16; ++i) lines << QStringLiteral("Color%1=%2").arg(QChar(u'A' + i)).arg(QLatin1String(kColors[i]));
    return lines;
}

QValidator::State GestureValidator::validate(QString &input, int &) const {
    // The loop changes the text in place, so every accepted letter comes back in upper case;
    // digits, spaces and other non-letters pass unchecked.
    for (QChar &c : input) {
        if (!c.isLetter()) continue;
        c = c.toUpper();
        // The first other letter rejects the whole text; empty text is Acceptable.
        if (c != u'U' && c != u'D' && c != u'L' && c != u'R') return Invalid;
    }
    return Acceptable;
}

TabColorPreview::TabColorPreview(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pgcPreview"));
    setMinimumHeight(26);
}

void TabColorPreview::setColors(bool systemColors, const QColor &active, const QColor &activeText, const QColor &inactive,
                                const QColor &inactiveText) {
    m_system = systemColors;
    m_activeColor = active;
    m_activeText = activeText;
    m_inactiveColor = inactive;
    m_inactiveText = inactiveText;
    update();
}

void TabColorPreview::setCaptions(const QString &active, const QString &inactive) {
    m_activeCaption = active;
    m_inactiveCaption = inactive;
    update();
}

void TabColorPreview::mousePressEvent(QMouseEvent *event) {
    const int tabWidth = width() / 3;
    // At 300 pixels wide each tab is 100 pixels, so a click at x 250 picks tab 2; the bound puts
    // leftover right-edge pixels on tab 2, and a widget under 3 pixels wide keeps its current tab.
    if (tabWidth > 0) m_active = qBound(0, int(event->position().x()) / tabWidth, 2);
    update();
}

void TabColorPreview::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    const int tabWidth = width() / 3;
    for (int i = 0; i < 3; ++i) {
        const bool active = i == m_active;
        // The active tab starts 2 pixels higher and is 2 pixels taller; making each tab one pixel
        // narrower than its third leaves a gap between tabs.
        const QRect tab(i * tabWidth, active ? 0 : 2, tabWidth - 1, height() - (active ? 1 : 3));
        const QString caption = active ? m_activeCaption : m_inactiveCaption;
        // With system colours the style draws a real tab, and the chosen colours are ignored.
        if (m_system) {
            QStyleOptionTab option;
            option.initFrom(this);
            option.rect = tab;
            option.text = caption;
            option.shape = QTabBar::RoundedNorth;
            if (active) option.state |= QStyle::State_Selected;
            painter.drawControl(QStyle::CE_TabBarTab, option);
            continue;
        }
        painter.fillRect(tab, active ? m_activeColor : m_inactiveColor);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(tab.adjusted(0, 0, -1, 0));
        painter.setPen(active ? m_activeText : m_inactiveText);
        // The text stands 8 pixels (active) or 4 pixels (inactive) from the left, 3 below the top.
        const QRect text = tab.adjusted(active ? 8 : 4, 3, -2, 0);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignTop,
                         painter.fontMetrics().elidedText(caption, Qt::ElideRight, text.width()));
    }
}

QPixmap InterfacePicture(bool childWindows) {
    QPixmap picture(120, 80);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    const QColor frame(0x50, 0x60, 0x80), bar(0xBD, 0xCB, 0xFF), page(0xF4, 0xF6, 0xFA);
    painter.setPen(frame);
    painter.drawRect(0, 0, 119, 79);
    painter.fillRect(1, 1, 118, 10, bar);
    if (childWindows) {
        for (int i = 0; i < 3; ++i) {
            // Each window sits 14 pixels right of and 12 pixels below the one before it, and later
            // windows are drawn over earlier ones.
            const QRect window(8 + i * 14, 16 + i * 12, 64, 36);
            painter.fillRect(window, page);
            painter.drawRect(window);
            painter.fillRect(window.x() + 1, window.y() + 1, window.width() - 1, 6, bar);
        }
    } else {
        for (int i = 0; i < 3; ++i) {
            const QRect tab(4 + i * 30, 14, 28, 9);
            // Only the first tab uses the page colour, so it reads as the selected tab above the
            // page drawn below it.
            painter.fillRect(tab, i == 0 ? page : bar);
            painter.drawRect(tab);
        }
        painter.fillRect(4, 23, 111, 52, page);
        painter.drawRect(4, 23, 111, 52);
    }
    return picture;
}

}  // namespace ondrel
