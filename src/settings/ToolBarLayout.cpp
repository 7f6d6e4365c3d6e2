/*
 * Restores stored tool-bar and cool-bar layouts onto the live lists and decides where the main
 * window goes at start-up. A band is stored as a "visible,index,break,width" text that parseBand
 * reads and FormatBandValue writes. The Apply functions rearrange the lists in place by name, and
 * DefaultBands gives the values used when none are stored.
 */
#include "ToolBarLayout.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace ondrel {

namespace {

struct BandFields {
    bool visible;
    int index;
    bool breakBefore;
    int width;
};

// "visible,index,break,width": the flags are on only when their field is "1"; the index and the
// width must be numbers.
std::optional<BandFields> parseBand(const QString &value) {
    // Exactly four fields are needed: "1,2,0,480" gives visible, index 2, no break and width 480,
    // while "yes,2,0,480" is accepted with visible off.
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() != 4) return std::nullopt;
    bool indexOk = false;
    bool widthOk = false;
    const int index = parts.at(1).trimmed().toInt(&indexOk);
    const int width = parts.at(3).trimmed().toInt(&widthOk);
    if (!indexOk || !widthOk) return std::nullopt;
    const QLatin1String on("1");
    return BandFields{parts.at(0).trimmed() == on, index, parts.at(2).trimmed() == on, width};
}

qsizetype findBand(const QList<BandState> &bands, const QString &name) {
    for (qsizetype i = 0; i < bands.size(); ++i)
        if (bands.at(i).name == name) return i;
    return -1;
}

}  // namespace

void ApplyButtonLayout(QList<ButtonState> &buttons, const QList<ButtonState> &stored) {
    qsizetype target = 0;
    for (const ButtonState &entry : stored) {
        qsizetype at = -1;
        // The search starts at target, so buttons already moved to the front are not found again
        // and a repeated stored name is ignored. Example: buttons A,B,C with stored C,A give
        // C,A,B.
        for (qsizetype i = target; i < buttons.size(); ++i) {
            if (buttons.at(i).name == entry.name) {
                at = i;
                break;
            }
        }
        if (at < 0) continue;
        ButtonState button = buttons.takeAt(at);
        button.visible = entry.visible;
        buttons.insert(target++, button);
    }
}

bool ApplyBandLayout(QList<BandState> &bands, const QList<StoredBand> &stored) {
    // Bands move only in the first pass, so breaks and widths, looked up by name, land on each
    // band after all moves. A bad value returns at once and keeps the changes made so far.
    for (int pass = 0; pass < 3; ++pass) {
        for (const StoredBand &entry : stored) {
            const qsizetype at = findBand(bands, entry.name);
            if (at < 0) continue;
            const auto fields = parseBand(entry.value);
            if (!fields) return false;
            if (pass == 0) {
                bands[at].visible = fields->visible;
                // This is reached only when a band was found, so size-1 is at least 0. Example:
                // bands A,B,C with A stored at index 5 give B,C,A.
                const qsizetype to = std::clamp<qsizetype>(fields->index, 0, bands.size() - 1);
                bands.move(at, to);
            } else if (pass == 1) {
                bands[at].breakBefore = fields->breakBefore;
            } else {
                bands[at].width = fields->width;
            }
        }
    }
    return true;
}

QString FormatBandValue(const BandState &band, int index) {
    return QStringLiteral("%1,%2,%3,%4").arg(band.visible ? 1 : 0).arg(index).arg(band.breakBefore ? 1 : 0).arg(band.width);
}

QList<StoredBand> DefaultBands(int screenWidth) {
    // At a width of 1920 the standard band gets 1670 and the URL box 910. At 1000 the URL box gets
    // its floor of 500.
    return {
        {QStringLiteral("tlbMainMenu"), QStringLiteral("1,0,1,480")},
        {QStringLiteral("tlbLinks"), QStringLiteral("1,1,0,813")},
        {QStringLiteral("tlbStandardBtn"), QStringLiteral("1,2,1,%1").arg(screenWidth - 250)},
        {QStringLiteral("tlbPlugins"), QStringLiteral("1,3,0,624")},
        {QStringLiteral("tlbUrlBox"), QStringLiteral("1,4,1,%1").arg(std::max(500, (screenWidth - 100) / 2))},
        {QStringLiteral("tlbSearch"), QStringLiteral("1,5,0,724")},
    };
}

PlacementDecision DecidePlacement(const WindowPlacement &stored, const QList<QRect> &screens) {
    PlacementDecision decision;
    const bool canTellMonitors = !screens.isEmpty();
    qsizetype monitor = -1;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (screens.at(i).contains(stored.centre)) {
            monitor = i;
            break;
        }
    }
    if (canTellMonitors && monitor < 0) {
        decision.moveToPrimary = true;  // the monitor that held the window is gone
        decision.maximize = true;
        return decision;
    }
    // A maximised window on the primary monitor only needs maximising. One on another monitor, or
    // with no monitor known, first gets its rectangle; when monitors are known it is then moved to
    // the stored centre before maximising.
    if (monitor == 0 && stored.maximized) {
        decision.maximize = true;
        return decision;
    }
    decision.setRect = true;
    if (stored.maximized) {
        decision.moveToCentre = canTellMonitors;
        decision.maximize = true;
    }
    return decision;
}

}  // namespace ondrel
