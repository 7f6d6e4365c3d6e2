/*
 * Paints one row of the address bar's suggestions. The style draws the background and the
 * selection, then the icon is painted, then the title and the address on one line. setWords stores
 * the typed words. LayOut splits the width and elides each text. MarkedRanges then finds the bold
 * runs on the elided text, so the ranges index exactly what is drawn. drawLine lays out each line
 * with those runs in bold, and sizeHint gives the height of one row.
 */
#include "SuggestionDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace ondrel {

namespace {

constexpr int kPadding = 4;
constexpr int kIconSize = 16;

// Letters and digits form words. Any other character is a boundary at which a typed word may start
// matching.
bool isWordChar(QChar c) { return c.isLetterOrNumber(); }

// The text cut at its end to fit, with an ellipsis.
QString elided(const QString &text, const QFontMetrics &metrics, int width) {
    // elidedText is only called when the text does not fit. A negative width is clamped to 0.
    return metrics.horizontalAdvance(text) <= width ? text : metrics.elidedText(text, Qt::ElideRight, qMax(0, width));
}

SuggestionDelegate::Line lineOf(const QString &text, const QStringList &words) {
    return {text, SuggestionDelegate::MarkedRanges(text, words)};
}

// Draws the line in the rectangle, centred in its height, its marked runs in bold.
void drawLine(QPainter &painter, const SuggestionDelegate::Line &line, const QFont &font, const QColor &colour,
              const QRect &rect) {
    QTextLayout layout(line.text, font);
    QList<QTextLayout::FormatRange> formats;
    for (const SuggestionDelegate::Range &r : line.marked) {
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        // Ranges are cast to int because QTextLayout::FormatRange holds int positions.
        formats.append({int(r.start), int(r.length), bold});
    }
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    layout.endLayout();
    // Nothing is drawn when no line could be laid out.
    if (!textLine.isValid()) return;
    painter.save();
    painter.setPen(colour);
    painter.setClipRect(rect);
    // The line is centred vertically: half of the spare height goes above it.
    layout.draw(&painter, QPointF(rect.left(), rect.top() + (rect.height() - textLine.height()) / 2));
    painter.restore();
}

}  // namespace

// Splits on single spaces and skips empty parts, so runs of spaces produce no empty words.
void SuggestionDelegate::setWords(const QString &typed) { m_words = typed.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts); }

QList<SuggestionDelegate::Range> SuggestionDelegate::MarkedRanges(const QString &text, const QStringList &words) {
    const QString folded = text.toLower();
    QList<Range> found;
    for (const QString &word : words) {
        if (word.isEmpty()) continue;
        const QString w = word.toLower();
        // A word that begins with punctuation matches anywhere. Any other word matches only at the
        // start or after a non-word character. With "ex" in "next example", position 1 follows "n"
        // and is skipped, while position 5 follows a space and gives {5,2}.
        const bool anywhere = !isWordChar(w.front());
        // Each search restarts one character after the last match, so overlapping occurrences are
        // found too.
        for (qsizetype at = folded.indexOf(w); at >= 0; at = folded.indexOf(w, at + 1))
            if (anywhere || at == 0 || !isWordChar(folded[at - 1])) found.append({at, w.size()});
    }
    // Sorting by start, with the longer range first at equal starts, lets the merge keep the
    // widest run.
    std::sort(found.begin(), found.end(),
              [](const Range &a, const Range &b) { return a.start < b.start || (a.start == b.start && a.length > b.length); });
    QList<Range> merged;
    for (const Range &r : found) {
        // Only true overlaps merge: {0,3} and {2,4} become {0,6}. Ranges that merely touch, such
        // as {0,3} and {3,2}, stay separate.
        if (!merged.isEmpty() && r.start < merged.last().start + merged.last().length) {
            Range &last = merged.last();
            last.length = qMax(last.start + last.length, r.start + r.length) - last.start;
        } else {
            merged.append(r);
        }
    }
    return merged;
}

SuggestionDelegate::Row SuggestionDelegate::LayOut(const QString &title, const QString &url, const QStringList &words,
                                                   const QFontMetrics &bold, int width) {
    // Without a title, the address gets the whole width. The title line stays empty, and paint
    // then skips it.
    if (title.isEmpty()) return {{}, lineOf(elided(url, bold, width), words)};
    const int titleNeeds = bold.horizontalAdvance(title);
    const int urlNeeds = bold.horizontalAdvance(url);
    // kGap is kept free between the two texts.
    const int room = width - kGap;
    // Both whole when they fit; otherwise the title gets at most half, more when the address
    // is short, and the address the rest.
    int titleWidth = titleNeeds;
    // Example: room 300, title 250, address 100. The sum, 350, exceeds the room, so the title gets
    // min(250, max(150, 200)) = 200 and the address 100. With an address of 250, the title gets
    // max(150, 50) = 150.
    if (titleNeeds + urlNeeds > room) titleWidth = qMin(titleNeeds, qMax(room / 2, room - urlNeeds));
    // The address always gets the remainder, so when both texts fit it has at least what it needs.
    const int urlWidth = room - titleWidth;
    return {lineOf(elided(title, bold, titleWidth), words), lineOf(elided(url, bold, urlWidth), words)};
}

void SuggestionDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString title = index.data(kTitleRole).toString();
    const QString url = index.data(kUrlRole).toString();
    // The background and the selection as the style draws them, without its text.
    opt.text.clear();
    opt.icon = QIcon();
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const QRect rect = option.rect.adjusted(kPadding, 0, -kPadding, 0);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    const bool selected = option.state & QStyle::State_Selected;
    const QIcon::Mode mode = selected ? QIcon::Selected : QIcon::Normal;
    icon.paint(painter, QRect(rect.left(), rect.top() + (rect.height() - kIconSize) / 2, kIconSize, kIconSize), Qt::AlignCenter,
               mode);

    const int textLeft = rect.left() + kIconSize + kPadding;
    // Widths are measured with the bold font because drawLine may render any run in bold.
    // Measuring in bold keeps the drawn text inside the space LayOut assigned.
    QFont boldFont = option.font;
    boldFont.setBold(true);
    const Row row = LayOut(title, url, m_words, QFontMetrics(boldFont), rect.right() - textLeft);
    const QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    const QColor text = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    // The address uses the link colour, except on a selected row, where it uses the same
    // highlighted text colour as the title.
    QColor quiet = selected ? text : option.palette.color(group, QPalette::Link);
    int left = textLeft;
    if (!row.title.text.isEmpty()) {
        drawLine(*painter, row.title, option.font, text, QRect(left, rect.top(), rect.right() - left, rect.height()));
        // The advance is measured in bold, as in LayOut, and the gap is added after it.
        left += QFontMetrics(boldFont).horizontalAdvance(row.title.text) + kGap;
    }
    // QRect::right() is left + width − 1, so the +1 lets the address reach the last pixel of the
    // row.
    drawLine(*painter, row.url, option.font, quiet, QRect(left, rect.top(), rect.right() - left + 1, rect.height()));
}

QSize SuggestionDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
    // Example: a 16-pixel icon and a font 13 pixels high give a row height of 16 + 8 = 24.
    return QSize(option.rect.width(), qMax(kIconSize, option.fontMetrics.height()) + 2 * kPadding);
}

}  // namespace ondrel
