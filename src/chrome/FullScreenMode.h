#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

class QAction;
class QMainWindow;
class QToolBar;
class QVBoxLayout;
class QWidget;

namespace ondrel {

class CommandRegistry;
class PageArea;
class PageFullScreen;
class TkrSettings;

// The program's full-screen mode: the window covers its monitor without a caption; the bands
// either shrink to one row of the standard buttons and the address bar, or hide in a strip two
// pixels high at the top that opens over the page while the pointer (or the input focus) is in
// it; the tab captions and the status bar hide as the settings say. Leaving puts the window,
// its bands, tabs and status bar back exactly as they were.
class FullScreenMode : public QObject {
    Q_OBJECT
public:
    static constexpr int kStripHeight = 2;

    // The page's element in full screen keeps the screen to itself: the bars do not open over it.
    FullScreenMode(QMainWindow &window, TkrSettings &settings, PageArea &pages, CommandRegistry &commands,
                   const PageFullScreen &pageElement, QAction &command);
    ~FullScreenMode() override;

    bool IsOn() const { return m_on; }
    void Toggle();
    void Enter();
    void Leave();
    // The panel that holds the bands while they hide (auto-hide only); null otherwise.
    QWidget *BarPanel() const { return m_on && m_autoHide ? m_barPanel : nullptr; }
    bool BarsOpen() const;
    // Checks the command and the status-bar command as the window is.
    void ShowCommandState();

Q_SIGNALS:
    void changed(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A band's place in the window, so it can go back exactly there.
    struct BandPlace {
        QPointer<QToolBar> bar;
        bool visible = false;
        bool breakBefore = false;
        bool movable = true;
    };
    QList<BandPlace> captureBands() const;
    void restoreBands();
    void hideBandsInStrip();
    void showOneRow();
    void openBars();
    void closeBarsUnlessInUse(bool leaving);
    void placeBarPanel();

    QMainWindow &m_window;
    TkrSettings &m_settings;
    PageArea &m_pages;
    CommandRegistry &m_commands;
    QPointer<const PageFullScreen> m_pageElement;
    QAction &m_command;
    bool m_on = false;
    bool m_autoHide = false;
    Qt::WindowStates m_savedState;
    QRect m_savedGeometry;
    bool m_savedStatusBar = true;
    bool m_savedNoTabTitle = false;
    QList<std::pair<QPointer<QWidget>, bool>> m_savedTabRow;  // the widgets beside the tabs, shown or not
    QList<BandPlace> m_bands;
    QList<QAction *> m_carriedShortcuts;  // commands of hidden menus, kept reachable by their keys
    QWidget *m_barPanel = nullptr;
    QVBoxLayout *m_barRows = nullptr;
    QTimer m_barWatch;
};

}  // namespace ondrel
