#pragma once

#include "host/WebEngine.h"

#include <QFrame>
#include <QPointer>

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;

namespace ondrel {

class PageArea;
class TkrWebBrowser;

// The find bar: floats over the top right corner of the pages and finds its text in the active
// page while it is typed, showing which match is active and how many there are. Enter and F3
// go to the next match, Shift+Enter and Shift+F3 to the previous one; Escape closes the bar,
// takes the marks away and gives the page the focus back.
class TkrFindBar : public QFrame {
    Q_OBJECT
public:
    explicit TkrFindBar(PageArea &pages);

    // pmiEdit_Find (Ctrl+F): opens the bar, or selects its text when it is open.
    QAction *findAction() const { return m_findAction; }

    void Open();
    void Close();
    void FindNext() { find(false); }
    void FindPrevious() { find(true); }

    QString text() const;
    // "2 of 5", "No matches", or nothing while there is no text.
    QString matchText() const;
    QLineEdit *edit() const { return m_edit; }

Q_SIGNALS:
    // A find in the page answered (also when the active page changed under an open bar).
    void matchesFound(const ondrel::FindMatches &matches);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void find(bool backward);
    void showMatches(const FindMatches &matches);
    void clearPage();
    void onActivePageChanged();
    void onDocumentComplete(int index);
    void place();
    void retranslate();
    // Enter, F3 and Escape (with or without Shift) belong to the bar while it has the focus.
    static bool isBarKey(int key);

    PageArea &m_pages;
    QAction *m_findAction = nullptr;
    QLineEdit *m_edit = nullptr;
    QLabel *m_matches = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_close = nullptr;
    QPointer<TkrWebBrowser> m_searched;  // the page that holds the marks
    int m_request = 0;                   // answers to older requests are stale
    bool m_noMatches = false;
};

}  // namespace ondrel
