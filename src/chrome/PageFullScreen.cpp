/*
 * Lifts a page's view out of its page into a black holder widget that covers the main window, and
 * puts the window into full screen, when the page asks through PageArea. enter records where the
 * view sat (its box layout and index) and the window's state and geometry; restore puts all of
 * these back; Leave also tells the page's engine to leave. While on, an application-wide event
 * filter keeps the holder the size of the window and turns Escape into Leave. The view's
 * destruction or another page becoming active also ends it.
 */
#include "PageFullScreen.h"

#include "host/ZTWebBrowser.h"
#include "pages/PageArea.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QMainWindow>

namespace ondrel {

PageFullScreen::PageFullScreen(QMainWindow &window, PageArea &pages) : QObject(&window), m_window(window), m_pages(pages) {
    connect(&pages, &PageArea::pageFullScreenRequested, this, &PageFullScreen::onRequest);
    // Another page in view ends it; so does the page's end (its view goes with it).
    connect(&pages, &PageArea::activePageChanged, this, [this] {
        // m_browser is a guarded pointer, so a page that has ended reads as null here and differs
        // from any active page.
        if (IsOn() && m_pages.ActivePageBrowser() != m_browser) Leave();
    });
}

PageFullScreen::~PageFullScreen() { qApp->removeEventFilter(this); }

// A request to leave is heard only from the page that holds the screen, and only restore runs,
// since the page is already leaving. A repeated request from that page is accepted unchanged; a
// request from another page ends the current one first. accept ends up true only if enter
// succeeded.
void PageFullScreen::onRequest(TkrWebBrowser *browser, bool on, bool *accept) {
    if (!on) {
        if (IsOn() && browser == m_browser) restore();
        return;
    }
    if (IsOn() && browser == m_browser) {
        *accept = true;
        return;
    }
    if (IsOn()) Leave();
    enter(browser);
    *accept = IsOn();
}

void PageFullScreen::createHolder() {
    if (m_holder) return;
    m_holder = new QWidget(&m_window);
    m_holder->setObjectName(QStringLiteral("pnlPageFullScreen"));
    m_holder->setAutoFillBackground(true);
    QPalette palette = m_holder->palette();
    palette.setColor(QPalette::Window, Qt::black);
    m_holder->setPalette(palette);
    auto *layout = new QVBoxLayout(m_holder);
    layout->setContentsMargins(0, 0, 0, 0);
    m_holder->hide();
}

void PageFullScreen::enter(TkrWebBrowser *browser) {
    QWidget *view = browser ? browser->Engine()->widget() : nullptr;
    QWidget *home = view ? view->parentWidget() : nullptr;
    auto *layout = home ? qobject_cast<QBoxLayout *>(home->layout()) : nullptr;
    // Only a view that sits in a box layout of its parent can be moved and later put back;
    // otherwise nothing changes and the request is refused.
    if (!layout || layout->indexOf(view) < 0) return;
    m_homeLayout = layout;
    m_homeIndex = layout->indexOf(view);
    m_on = true;
    m_browser = browser;
    m_view = view;
    m_savedState = m_window.windowState();
    m_savedGeometry = m_window.geometry();
    createHolder();
    // The view moves within the same window, so the engine keeps drawing into it.
    m_holder->layout()->addWidget(view);
    view->show();
    m_holder->setGeometry(m_window.rect());
    m_holder->show();
    m_holder->raise();
    // UniqueConnection keeps a second entry with the same view from stacking the connection; a
    // destroyed view runs restore.
    connect(view, &QObject::destroyed, this, &PageFullScreen::restore, Qt::UniqueConnection);
    // A window already full screen keeps its state; otherwise minimized is dropped and full screen
    // added, so Maximized becomes Maximized with FullScreen. restore reads m_savedState to know
    // whether to undo this.
    if (!(m_savedState & Qt::WindowFullScreen))
        m_window.setWindowState((m_savedState & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
    // The filter on the application sees the window's resizes and key events wherever in the
    // window the focus is.
    qApp->installEventFilter(this);
    view->setFocus();
    Q_EMIT changed(true);
}

void PageFullScreen::restore() {
    // m_on is cleared first, so a second path (destroyed after Leave) finds nothing to do.
    if (!m_on) return;
    m_on = false;
    qApp->removeEventFilter(this);
    QWidget *view = m_view;
    if (view) disconnect(view, &QObject::destroyed, this, &PageFullScreen::restore);
    if (view && m_homeLayout) {
        // The index is clamped to the layout's count now, since items may have gone while the view
        // was away: index 3 with 2 items left inserts at 2.
        m_homeLayout->insertWidget(qBound(0, m_homeIndex, m_homeLayout->count()), view);
        view->show();
    }
    m_holder->hide();
    m_browser = nullptr;
    m_view = nullptr;
    m_homeLayout = nullptr;
    if (!(m_savedState & Qt::WindowFullScreen)) {
        m_window.setWindowState(m_savedState);
        // A maximized or minimized window sizes itself, so the old geometry is set only for a
        // normal window.
        if (!(m_savedState & (Qt::WindowMaximized | Qt::WindowMinimized))) m_window.setGeometry(m_savedGeometry);
    }
    if (view && view->isVisible()) view->setFocus();
    Q_EMIT changed(false);
}

void PageFullScreen::Leave() {
    if (!IsOn()) return;
    // Kept aside because restore clears m_browser.
    QPointer<TkrWebBrowser> browser = m_browser;
    restore();
    if (browser) browser->Engine()->ExitFullScreen();
}

bool PageFullScreen::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    // On the window's resize the holder is resized to cover it again.
    if (type == QEvent::Resize && watched == &m_window && m_holder) m_holder->setGeometry(m_window.rect());
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !watched->isWidgetType()) return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
    // Only the page is in view: Escape leaves, wherever in the window the input focus is.
    if (static_cast<QWidget *>(watched)->window() != &m_window) return false;
    if (type == QEvent::ShortcutOverride) {
        // Accepting ShortcutOverride keeps a window shortcut on Escape from taking the key.
        event->accept();  // the key press comes here instead of going to a shortcut
        return true;
    }
    Leave();
    return true;
}

}  // namespace ondrel
