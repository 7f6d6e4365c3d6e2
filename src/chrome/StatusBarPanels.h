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

    // Shows the active page's progress, its zoom, its lock and the page count anew.
    void Refresh();

protected:
    // A double click on the connection panel switches between online and working offline.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The lock panel: empty for a page sent in the clear, else the encryption level, marked
    // when parts of the page are not secure or its certificate was not valid.
    void showSecureLock(int state);
    // The connection panel: online, or working offline as the person chose.
    void showConnection(bool workingOffline);

    QStatusBar &m_bar;
    PageArea &m_pages;
    QLabel *m_progress;
    QLabel *m_zoom;
    QLabel *m_security;
    QLabel *m_pageCount;
    QLabel *m_connection;
};

}  // namespace ondrel
