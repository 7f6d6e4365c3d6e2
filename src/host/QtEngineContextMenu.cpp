#include "QtWebEngine.h"

#include "EngineScripts.h"

#include <QDateTime>
#include <QMenu>
#include <QWebEngineContextMenuRequest>

// The page's context menu, held while a gesture may still be drawn, and the link under a point.

namespace ondrel {

namespace {

// A drop of a page's menu left pending longer than this no longer applies.
constexpr qint64 kStaleMenuMs = 1500;
// How long a look-up of the link under a press waits for the engine's word on it.
constexpr int kMenuWaitMs = 400;

}  // namespace

void QtWebEngine::LinkAt(const QPoint &viewPoint, std::function<void(const QUrl &)> callback) {
    if (!m_page) {
        callback(QUrl());
        return;
    }
    if (m_pressLinkKnown && (viewPoint - m_heldMenuPoint).manhattanLength() <= 2) {
        const bool opens = m_pressLink.isValid() && m_pressLink.scheme() != u"javascript";
        callback(opens ? m_pressLink : QUrl());
        return;
    }
    if (menuOnItsWay()) {
        // The engine's word on the press is still coming: wait for it a little.
        m_linkQuery = {viewPoint, std::move(callback)};
        m_linkQueryTimer.start(kMenuWaitMs);
        return;
    }
    findLinkByScript(viewPoint, std::move(callback));
}

void QtWebEngine::ImageAt(const QPoint &viewPoint, std::function<void(const QUrl &)> callback) {
    if (!m_page) {
        callback(QUrl());
        return;
    }
    const qreal zoom = m_page->zoomFactor() > 0 ? m_page->zoomFactor() : 1.0;
    const QString script =
        EngineScript(u"image-at") + QStringLiteral("(%1, %2)").arg(viewPoint.x() / zoom).arg(viewPoint.y() / zoom);
    QPointer<QtWebEngine> self(this);
    RunIsolatedScript(script, [self, callback = std::move(callback)](const QVariant &result) {
        if (!self) return;
        const QUrl url(result.toString());
        callback(url.isValid() && !url.isRelative() ? url : QUrl());
    });
}

void QtWebEngine::findLinkByScript(const QPoint &viewPoint, std::function<void(const QUrl &)> callback) {
    // Widget pixels are CSS pixels times the page's zoom (the body's own zoom keeps the viewport's).
    const qreal zoom = m_page->zoomFactor() > 0 ? m_page->zoomFactor() : 1.0;
    const QString script =
        EngineScript(u"link-at") + QStringLiteral("(%1, %2)").arg(viewPoint.x() / zoom).arg(viewPoint.y() / zoom);
    QPointer<QtWebEngine> self(this);
    RunIsolatedScript(script, [self, callback = std::move(callback)](const QVariant &result) {
        if (!self) return;
        const QUrl url(result.toString());
        const bool opens = url.isValid() && !url.isRelative() && url.scheme() != u"javascript";
        callback(opens ? url : QUrl());
    });
}

void QtWebEngine::answerLinkQuery() {
    m_linkQueryTimer.stop();
    LinkQuery query = std::exchange(m_linkQuery, {});
    if (query.callback) LinkAt(query.point, std::move(query.callback));
}

bool QtWebEngine::menuOnItsWay() const {
    switch (m_menuHold) {
    case MenuHold::Holding:
        return true;
    case MenuHold::ShowOnArrival:
    case MenuHold::DropOnArrival:
        return QDateTime::currentMSecsSinceEpoch() - m_menuReleasedAt < kStaleMenuMs;
    default:
        return false;
    }
}

void QtWebEngine::HoldContextMenu() {
    m_menuHold = MenuHold::Holding;
    m_pressLinkKnown = false;
}

void QtWebEngine::ReleaseContextMenu(bool show) {
    if (m_menuHold == MenuHold::Arrived) {
        m_menuHold = MenuHold::None;
        if (show) showContextMenu(m_heldMenuPoint);
        return;
    }
    if (m_menuHold != MenuHold::Holding) return;
    m_menuHold = show ? MenuHold::ShowOnArrival : MenuHold::DropOnArrival;
    m_menuReleasedAt = QDateTime::currentMSecsSinceEpoch();
}

void QtWebEngine::onContextMenuRequested(const QPoint &viewPoint) {
    const bool expected = menuOnItsWay();
    if (expected) {
        m_heldMenuPoint = viewPoint;
        // The engine's own reading of what lies under the press, frames of other sites included.
        if (const QWebEngineContextMenuRequest *request = m_view->lastContextMenuRequest()) {
            m_pressLink = request->linkUrl();
            m_pressLinkKnown = true;
        }
    }
    const MenuHold hold = m_menuHold;
    m_menuHold = hold == MenuHold::Holding || hold == MenuHold::Arrived ? MenuHold::Arrived : MenuHold::None;
    if (m_linkQuery.callback) answerLinkQuery();
    // Shown now unless the button is still down or a gesture asked to drop it; a drop that
    // went stale (the page never asked) no longer holds back a menu asked for later.
    if (hold == MenuHold::None || hold == MenuHold::ShowOnArrival || (hold == MenuHold::DropOnArrival && !expected))
        showContextMenu(viewPoint);
}

void QtWebEngine::showContextMenu(const QPoint &viewPoint) {
    if (!m_view) return;
    // An image may take the click for itself (Shift + right click adds a content filter).
    const QWebEngineContextMenuRequest *request = m_view->lastContextMenuRequest();
    if (request && request->mediaType() == QWebEngineContextMenuRequest::MediaTypeImage) {
        bool handled = false;
        emit ImageContextMenu(request->mediaUrl(), &handled);
        if (handled || !m_view) return;
    }
    if (m_contextMenu) m_contextMenu->close();
    QMenu *menu = m_view->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_contextMenu = menu;
    menu->popup(m_view->mapToGlobal(viewPoint));
}

}  // namespace ondrel
