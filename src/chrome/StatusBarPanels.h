#pragma once

#include <QObject>

class QLabel;
class QStatusBar;

namespace ondrel {

class PageArea;

// The status bar's panels: the active page's status text and progress, and the page count.
class StatusBarPanels : public QObject {
    Q_OBJECT
public:
    StatusBarPanels(QStatusBar &bar, PageArea &pages);

    // Shows the active page's progress, its zoom and the page count anew.
    void Refresh();

private:
    QStatusBar &m_bar;
    PageArea &m_pages;
    QLabel *m_progress;
    QLabel *m_zoom;
    QLabel *m_pageCount;
};

}  // namespace ondrel
