#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include "host/ZTWebBrowser.h"

class QBoxLayout;
class QMainWindow;
class QWidget;

namespace ondrel {

class PageArea;

// A page's element on the whole screen (a video player's full-screen button): the page's view
// alone covers the window, which fills the monitor; Escape, the page itself, another active
// page or the page's end leave, and the window comes back as it was.
class PageFullScreen : public QObject {
    Q_OBJECT
public:
    PageFullScreen(QMainWindow &window, PageArea &pages);
    ~PageFullScreen() override;

    bool IsOn() const { return m_on; }
    TkrWebBrowser *Browser() const { return m_browser; }
    // The widget that holds the view while it fills the screen.
    QWidget *Holder() const { return m_holder; }
    // Leaves and tells the page so.
    void Leave();

Q_SIGNALS:
    void changed(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onRequest(TkrWebBrowser *browser, bool on, bool *accept);
    void enter(TkrWebBrowser *browser);
    void restore();
    void createHolder();

    QMainWindow &m_window;
    PageArea &m_pages;
    bool m_on = false;
    QPointer<TkrWebBrowser> m_browser;
    QPointer<QWidget> m_view;
    QPointer<QBoxLayout> m_homeLayout;  // where the view sits in its page
    int m_homeIndex = -1;
    Qt::WindowStates m_savedState;
    QRect m_savedGeometry;
    QWidget *m_holder = nullptr;
};

}  // namespace ondrel
