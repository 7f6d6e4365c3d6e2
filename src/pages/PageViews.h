#pragma once

#include "common/PostedOnce.h"
#include "pages/MdiForm.h"
#include "pages/PageControl.h"
#include "pages/PageListModel.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QHBoxLayout;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStackedWidget;

namespace ondrel {

class TabStripPanel;
class TkrSettings;
class TkrTabsMenu;
class TkrWebBrowser;

// Sees every mouse press of the program before its receiver does.
class PressWatcher : public QObject {
    Q_OBJECT
public:
    PressWatcher(std::function<void(QWidget *)> onPress, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(QWidget *)> m_onPress;
};

// What shows the page list inside the page area: the tab strip above or below, either a stack
// of page panels or the child-window area, and the tab menus. It follows the model's one change
// notification: a page inserted gets its holder (a panel, and a child window around it in
// child-window mode) and its host moves into it; a page removed releases its holder.
class PageViews : public QObject {
    Q_OBJECT
public:
    PageViews(PageListModel &model, TkrSettings &settings, bool childWindows, QWidget *area);
    ~PageViews() override;

    TkrPageControl *tabBar() const { return m_tabBar; }
    QWidget *tabStripPanel() const;
    QWidget *pageClient() const;
    QMdiArea *mdiArea() const { return m_mdi; }
    bool childWindowMode() const { return m_mdi != nullptr; }
    TkrMDIForm *childFormAt(int index) const;
    void setWindowTitleOf(const TkrWebBrowser *browser, const QString &title);

    // How a closed page leaves its document (its unload scripts run) before its holder is
    // deleted; the function calls its second argument once the page has left.
    using LeaveDocument = std::function<void(TkrWebBrowser *, std::function<void()> left)>;
    void setLeaveDocument(LeaveDocument leave) { m_leaveDocument = std::move(leave); }
    void setTabMenu(QMenu *menu) { m_tabMenu = menu; }
    QMenu *tabMenu() const { return m_tabMenu; }
    QMenu *tabsMenu();
    void setTabsMenuAnchor(QWidget *anchor);
    QMenu *markMenu();
    void ApplyTabSettings();

    void addTabRowWidget(QWidget *widget);
    // The widgets beside the tabs (the page commands' bar), in the order they were added.
    QList<QWidget *> tabRowWidgets() const;
    void SetTabsAtBottom(bool bottom);
    int StripRows() const;
    void UpdateStripHeight();

    void ArrangeMaximize(bool all);
    void ArrangeCascade();
    void ArrangeTiled(bool sideBySide);
    void ArrangeHalves(bool sideBySide);

Q_SIGNALS:
    // The close button, a mouse rule of the strip or a child window's close asks to close a page.
    void closeRequested(ondrel::TkrWebBrowser *browser);
    // A tab was dragged to another place.
    void tabMoved();
    void itemsDropped(const QStringList &items);
    void tabHovered(int index);

private:
    // What shows one page: its panel, and in child-window mode the window around it.
    struct PageHolder {
        QWidget *panel = nullptr;
        TkrMDIForm *form = nullptr;
    };

    void createViews(QWidget *area, bool childWindows);
    void connectTabStrip();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void onModelChanged(const PageChange &change);
    QIcon stateIcon(int image);
    TkrWebBrowser *activeBrowser() const { return m_model.browserAt(m_model.activeIndex()); }

    // ---- holders ----
    void adoptInsertedPage(int index);
    PageHolder createHolder(TkrWebBrowser *browser, const TkrMDIForm *activeForm);
    void placeNewWindow(TkrMDIForm *form, TkrMDIForm *activeForm);
    void releaseHolder(TkrWebBrowser *browser);
    void deleteNextHolder();
    TkrMDIForm *formOf(const TkrWebBrowser *browser) const { return m_holders.value(browser).form; }

    // ---- showing the active page ----
    void showActivePageView();
    void showStackPanel(QWidget *panel);
    void updateCoveredViews();
    void raiseChildWindowOf(QWidget *widget);
    // The active page's window was minimised: the page of the front window becomes the active one.
    void activateFrontWindowInsteadOf(const TkrMDIForm *minimized);

    // ---- tabs ----
    TkrPageControl::TabLook tabLook(int index) const;
    void updateTabIcon(int index);
    void showTabMenu(const QPoint &globalPos);
    void fillTabsMenu();

    PageListModel &m_model;
    TkrSettings &m_settings;
    QWidget *m_area = nullptr;
    TkrPageControl *m_tabBar = nullptr;
    TabStripPanel *m_tabStrip = nullptr;
    QHBoxLayout *m_tabRow = nullptr;
    QList<QPointer<QWidget>> m_tabRowWidgets;
    QStackedWidget *m_stack = nullptr;
    QMdiArea *m_mdi = nullptr;
    QMenu *m_tabMenu = nullptr;
    bool m_tabMenuReversed = false;
    QMenu *m_markMenu = nullptr;
    TkrTabsMenu *m_tabsMenu = nullptr;
    QList<TkrWebBrowser *> m_order;  // the pages in tab order, as the model had them at its last change
    QHash<const TkrWebBrowser *, PageHolder> m_holders;
    QHash<int, QIcon> m_stateIcons;                              // the tab icon of each load state, drawn once
    QHash<const QMdiSubWindow *, TkrWebBrowser *> m_pageOfForm;  // child-window mode: the page of each window
    // A released holder not yet deleted, with its page, which leaves its document first.
    struct Dying {
        QPointer<QWidget> holder;
        QPointer<TkrWebBrowser> browser;
        bool leaving = false;
        bool left = false;
    };
    void startLeaving(Dying &dying);
    void markLeft(const QWidget *holder);
    QList<Dying> m_dying;
    QPointer<QWidget> m_deletingHolder;  // the one on its way out
    LeaveDocument m_leaveDocument;
    // Bursts of window events (a window coming to the front moves, restacks and changes the
    // state of several) check the covered views once, from the event loop.
    PostedOnce m_coveredViewsUpdate{this, [this] { updateCoveredViews(); }};
    PostedOnce m_nextHolderDeletion{this, [this] { deleteNextHolder(); }};
    int m_syncViews = 0;      // while above 0 the views' own change signals are not handled
    int m_placingWindow = 0;  // while above 0 a new child window is being placed
};

}  // namespace ondrel
