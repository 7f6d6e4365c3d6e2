// The main window's stored placement under "Pos".

#include "TkrSettings.h"

#include "settings/SettingsBatch.h"

namespace ondrel {

namespace {

const QString kPos = QStringLiteral("Pos");

}  // namespace

void TkrSettings::StoreWindowPlacement(const WindowPlacement &placement) {
    // The batch holds the change announcements until commit, so listeners hear of the placement
    // only once all of its values are stored.
    Batch batch(*this);
    WriteInt(kPos, QStringLiteral("CenterPoint.X"), placement.centre.x());
    WriteInt(kPos, QStringLiteral("CenterPoint.Y"), placement.centre.y());
    // A maximised window leaves Left, Top, Width and Height as they were, so the last normal
    // rectangle is still read back by StoredWindowPlacement.
    if (placement.maximized) {
        WriteStr(kPos, QStringLiteral("WindowState"), QStringLiteral("wsMaximized"));
    } else {
        WriteStr(kPos, QStringLiteral("WindowState"), QStringLiteral("wsNormal"));
        WriteInt(kPos, QStringLiteral("Left"), placement.rect.left());
        WriteInt(kPos, QStringLiteral("Top"), placement.rect.top());
        WriteInt(kPos, QStringLiteral("Width"), placement.rect.width());
        WriteInt(kPos, QStringLiteral("Height"), placement.rect.height());
    }
    batch.commit();
}

WindowPlacement TkrSettings::StoredWindowPlacement() const {
    WindowPlacement stored;
    // The read defaults match WindowPlacement's own defaults. Any WindowState other than
    // wsMaximized, in any letter case, counts as a normal window.
    stored.centre = QPoint(ReadInt(kPos, QStringLiteral("CenterPoint.X"), 1), ReadInt(kPos, QStringLiteral("CenterPoint.Y"), 1));
    stored.maximized = ReadStr(kPos, QStringLiteral("WindowState"), QStringLiteral("wsMaximized"))
                           .compare(QLatin1String("wsMaximized"), Qt::CaseInsensitive) == 0;
    stored.rect = QRect(ReadInt(kPos, QStringLiteral("Left"), 200), ReadInt(kPos, QStringLiteral("Top"), 110),
                        ReadInt(kPos, QStringLiteral("Width"), 550), ReadInt(kPos, QStringLiteral("Height"), 400));
    return stored;
}

}  // namespace ondrel
