#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

namespace ondrel {

// A tool-bar button as the layout store sees it.
struct ButtonState {
    QString name;  // component name
    bool visible = true;
    bool operator==(const ButtonState &) const = default;
};

// A cool-bar band; its place in the list is its index.
struct BandState {
    QString name;  // the band control's name
    bool visible = true;
    bool breakBefore = false;  // starts a new row
    int width = 0;
    bool operator==(const BandState &) const = default;
};

// A stored band value: "visible,index,break,width".
struct StoredBand {
    QString name;
    QString value;
};

// Moves the named buttons to the front in stored order with their stored visibility; buttons
// not named keep their relative order after them; stored names without a button are skipped.
void ApplyButtonLayout(QList<ButtonState> &buttons, const QList<ButtonState> &stored);

// Three passes over the stored values: visibility and index, then breaks, then widths.
// A value that cannot be parsed ends the loading. Returns false when that happened.
bool ApplyBandLayout(QList<BandState> &bands, const QList<StoredBand> &stored);
QString FormatBandValue(const BandState &band, int index);
// The six default bands for a screen of the given width.
QList<StoredBand> DefaultBands(int screenWidth);

// The stored window placement.
struct WindowPlacement {
    QPoint centre{1, 1};
    bool maximized = true;
    QRect rect{200, 110, 550, 400};
};

struct PlacementDecision {
    bool setRect = false;        // set the window's rectangle from the stored one first
    bool moveToCentre = false;   // then move it (keeping its size) so its centre is the stored centre
    bool moveToPrimary = false;  // the stored monitor is gone: maximise on the primary one
    bool maximize = false;
};

// screens: the monitors' geometries, the primary first; an empty list means monitors
// cannot be told apart.
PlacementDecision DecidePlacement(const WindowPlacement &stored, const QList<QRect> &screens);

}  // namespace ondrel
