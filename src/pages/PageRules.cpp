/*
 * Computes tab positions, tab state images, shortened captions, window half placements and colours
 * from plain arguments. Each function returns its result without touching shared state; only
 * TabMarkColors keeps a static list.
 */
#include "PageRules.h"

namespace ondrel {

// Example: count 5 (new tab at 4), active 1, beside: index 2. With active 3 (next to the last
// slot), index stays 4. A requested position from 1 to count-1 overrides both, but only when
// createBeside is set.
int NewTabIndex(bool createBeside, int count, int activeIndex, int requestedPosition) {
    int index = count - 1;
    if (createBeside && count >= 2 && activeIndex >= 0 && activeIndex < count - 2) index = activeIndex + 1;
    if (requestedPosition > 0 && requestedPosition < count && createBeside) index = requestedPosition;
    return index;
}

int TabActivatedAfterClose(bool activePrevious, int index, int count) {
    // A single tab leaves no tab to activate, hence -1.
    if (count <= 1) return -1;
    const bool isLast = index == count - 1;
    // Example: count 3, closing index 2 (last) gives 1. Closing index 0 with activePrevious gives
    // 1, because there is no tab before it.
    if ((activePrevious || isLast) && index > 0) return index - 1;
    return index + 1;
}

int ProgressImage(int percent) {
    if (percent == 0) return 0;
    if (percent >= 1 && percent <= 20) return 1;
    if (percent >= 21 && percent <= 40) return 2;
    if (percent >= 41 && percent <= 60) return 3;
    if (percent >= 61 && percent <= 80) return 4;
    if (percent >= 81 && percent <= 99) return 5;
    if (percent == 100) return 6;
    // Negative values and values above 100 fall through to here.
    return -1;
}

// Bytes are counted in the local 8-bit encoding. The loop stops once the count reaches the limit,
// so the last character may overshoot it. Example: limit 5 with 2-byte characters takes three
// characters (6 bytes). A limit of 0 returns "..." alone.
QString CutToBytes(const QString &text, int limitBytes) {
    if (text.toLocal8Bit().size() <= limitBytes) return text;
    QString cut;
    int bytes = 0;
    for (int i = 0; i < text.size() && bytes < limitBytes;) {
        // A surrogate pair is taken as one character so it is never split; a lone high surrogate
        // at the end is taken alone.
        const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        bytes += int(character.toLocal8Bit().size());
        cut += character;
        i += length;
    }
    return cut + QStringLiteral("...");
}

QString TabTextForTitle(const QString &title, int maxWidth) {
    QString text = title;
    // A stored width below the ellipsis' three characters leaves the ellipsis alone.
    if (title.toLocal8Bit().size() > maxWidth) text = CutToBytes(title, maxWidth > 3 ? maxWidth - 3 : 0);
    // Doubling keeps Qt from reading '&' as a mnemonic marker. Example: a 20-byte title with
    // maxWidth 10 is cut to about 7 bytes plus "...".
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

PlacementState MirroredPlacementState(PlacementState activeState) {
    // Halves map to their opposite half, and Normal and Minimized are kept. Maximized, and any
    // value not listed, gives Maximized.
    switch (activeState) {
    case PlacementState::Normal:
    case PlacementState::Minimized:
        return activeState;
    case PlacementState::LeftHalf:
        return PlacementState::RightHalf;
    case PlacementState::RightHalf:
        return PlacementState::LeftHalf;
    case PlacementState::TopHalf:
        return PlacementState::BottomHalf;
    case PlacementState::BottomHalf:
        return PlacementState::TopHalf;
    case PlacementState::Maximized:
        break;
    }
    return PlacementState::Maximized;
}

QString ReopenEntryCaption(int number, const QString &title, const QString &url) {
    // An empty title falls back to the url, which is cut to 40 bytes in the same way.
    const QString shown = CutToBytes(title.isEmpty() ? url : title, 40).replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("%1.   %2").arg(number).arg(shown);
}

QString TravelEntryCaption(const QString &title) {
    QString text = title;
    // Unlike the reopen caption, this counts UTF-16 units rather than bytes.
    if (text.size() > 40) text = text.left(40) + QStringLiteral("...");
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString ReopenButtonHint(const QString &actionCaption, bool haveRecord, const QString &title, const QString &url) {
    QString hint = actionCaption;
    // Example: "Reopen (&R)..." loses "..." and then the "(&R)" group, leaving "Reopen " with its
    // trailing space, before any record text is added.
    hint.remove(QStringLiteral("..."));
    const int open = hint.indexOf(QStringLiteral("(&"));
    const int close = hint.indexOf(QLatin1Char(')'));
    if (open >= 0 && close > open) hint.remove(open, close - open + 1);
    hint.remove(QLatin1Char('&'));
    if (haveRecord) hint += QStringLiteral(":\n") + title + QLatin1Char('\n') + url + QLatin1Char('\n');
    return hint;
}

bool IsAboutBlank(const QString &text) { return text.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0; }

bool IsHalfPlacement(PlacementState state) {
    return state == PlacementState::LeftHalf || state == PlacementState::RightHalf || state == PlacementState::TopHalf ||
           state == PlacementState::BottomHalf;
}

// Thresholds are a fifth of the bounds' own width and height. Example: a LeftHalf window 1000 wide
// moved to left 300 (more than 200) becomes RightHalf. Dropping below a fifth of the height turns
// either side half into BottomHalf first.
PlacementState SnappedPlacementState(PlacementState state, const QRect &bounds) {
    const int w = bounds.width();
    const int h = bounds.height();
    const int left = bounds.left();
    const int top = bounds.top();
    switch (state) {
    case PlacementState::LeftHalf:
        if (top > h / 5) return PlacementState::BottomHalf;
        return left <= w / 5 ? PlacementState::LeftHalf : PlacementState::RightHalf;
    case PlacementState::RightHalf:
        if (top > h / 5) return PlacementState::BottomHalf;
        return left >= w - w / 5 ? PlacementState::RightHalf : PlacementState::LeftHalf;
    case PlacementState::TopHalf:
    case PlacementState::BottomHalf:
        // A top or bottom half moved more than a fifth of its width sideways becomes a side half.
        if (left < -w / 5) return PlacementState::LeftHalf;
        if (left > w / 5) return PlacementState::RightHalf;
        if (state == PlacementState::TopHalf) return top > h / 5 ? PlacementState::BottomHalf : PlacementState::TopHalf;
        return top >= h - h / 5 ? PlacementState::BottomHalf : PlacementState::TopHalf;
    default:
        return state;
    }
}

PlacementState ArrangedHalf(bool vertical, int index, int activeIndex, PlacementState activeState) {
    const PlacementState first = vertical ? PlacementState::LeftHalf : PlacementState::TopHalf;
    const PlacementState second = vertical ? PlacementState::RightHalf : PlacementState::BottomHalf;
    // Example: vertical, activeIndex 1, active window already in LeftHalf. Then flip is true, so
    // index 0 takes RightHalf and index 1 takes LeftHalf, and the active window keeps its half.
    const bool activeGetsFirst = activeIndex % 2 == 0;
    const bool flip = (activeState == first && !activeGetsFirst) || (activeState == second && activeGetsFirst);
    const bool takesFirst = (index % 2 == 0) != flip;
    return takesFirst ? first : second;
}

// The low byte is red: 0x0000FF gives red 255.
QColor ColorFromRef(int ref) { return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }

QColor InverseColor(const QColor &color) { return QColor(255 - color.red(), 255 - color.green(), 255 - color.blue()); }

const QList<int> &TabMarkColors() {
    // red, green, blue, yellow, teal, navy, aqua
    static const QList<int> colors{0x0000FF, 0x008000, 0xFF0000, 0x00FFFF, 0x808000, 0x800000, 0xFFFF00};
    return colors;
}

}  // namespace ondrel
