// Saving and restoring the main window's placement under "Pos".

#include "TkrSettings.h"

#include "settings/SettingsBatch.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ondrel {

namespace {

const QString kPos = QStringLiteral("Pos");

// The monitors' geometries with the primary one first.
QList<QRect> screenGeometries() {
    QList<QRect> screens;
    if (QScreen *primary = QGuiApplication::primaryScreen()) screens << primary->geometry();
    for (QScreen *screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen()) screens << screen->geometry();
    return screens;
}

}  // namespace

void TkrSettings::SaveWindowPlacement(const QWidget &window) {
    const QRect client = window.geometry();
    const QPoint centre = client.topLeft() + QPoint(qRound(client.width() / 2.0), qRound(client.height() / 2.0));
    Batch batch(*this);
    WriteInt(kPos, QStringLiteral("CenterPoint.X"), centre.x());
    WriteInt(kPos, QStringLiteral("CenterPoint.Y"), centre.y());
    if (window.isMaximized()) {
        WriteStr(kPos, QStringLiteral("WindowState"), QStringLiteral("wsMaximized"));
    } else {
        WriteStr(kPos, QStringLiteral("WindowState"), QStringLiteral("wsNormal"));
        WriteInt(kPos, QStringLiteral("Left"), client.left());
        WriteInt(kPos, QStringLiteral("Top"), client.top());
        WriteInt(kPos, QStringLiteral("Width"), client.width());
        WriteInt(kPos, QStringLiteral("Height"), client.height());
    }
    batch.commit();
}

WindowPlacement TkrSettings::StoredWindowPlacement() const {
    WindowPlacement stored;
    stored.centre = QPoint(ReadInt(kPos, QStringLiteral("CenterPoint.X"), 1), ReadInt(kPos, QStringLiteral("CenterPoint.Y"), 1));
    stored.maximized = ReadStr(kPos, QStringLiteral("WindowState"), QStringLiteral("wsMaximized"))
                           .compare(QLatin1String("wsMaximized"), Qt::CaseInsensitive) == 0;
    stored.rect = QRect(ReadInt(kPos, QStringLiteral("Left"), 200), ReadInt(kPos, QStringLiteral("Top"), 110),
                        ReadInt(kPos, QStringLiteral("Width"), 550), ReadInt(kPos, QStringLiteral("Height"), 400));
    return stored;
}

void TkrSettings::RestoreWindowPlacement(QWidget &window) const {
    const WindowPlacement stored = StoredWindowPlacement();
    const QList<QRect> screens = screenGeometries();
    const PlacementDecision decision = DecidePlacement(stored, screens);
    if (decision.setRect) window.setGeometry(stored.rect);
    if (decision.moveToCentre) {
        // The inverse of the centre that SaveWindowPlacement stores, on the same client rectangle.
        QRect rect = window.geometry();
        rect.moveTopLeft(stored.centre - QPoint(qRound(rect.width() / 2.0), qRound(rect.height() / 2.0)));
        window.setGeometry(rect);
    }
    if (decision.moveToPrimary && !screens.isEmpty()) window.move(screens.first().topLeft());
    if (decision.maximize) window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

}  // namespace ondrel
