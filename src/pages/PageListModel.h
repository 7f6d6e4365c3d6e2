#pragma once

#include "common/BrowserEnums.h"
#include "pages/ClosedPages.h"

#include <QFlags>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace ondrel {

class Questions;
class TkrSettings;
class TkrWebBrowser;

// How deeply a page sleeps: awake, frozen (in memory, running nothing) or discarded (its
// document let go until it is shown again).
enum class PageSleep { Awake, Frozen, Discarded };

// One page: its browser host and the state kept for it by the page list.
struct TPageRec {
    TkrWebBrowser *Browser = nullptr;
    QString tabText;
    int imageIndex = 0;
    int NavigateErrorCode = 0;
    bool topComplete = false;     // the top-level document completed since its navigation started
    int framesComplete = 0;       // frames completed since then
    bool blankWritten = false;    // the blank-page document is in place
    bool loadRequested = false;   // a load was asked for and its document has not completed
    QString openingAddress;       // the address asked for, until the engine knows one
    bool highlightOn = false;     // the search words are marked whenever a document completes
    bool highlightedNow = false;  // marks of the search words are in the page
    QString searchWords;
    int markColor = -1;  // the tab's mark as a colour reference 0x00BBGGRR; -1: none
    PageSleep sleep = PageSleep::Awake;
    bool keepAwake = false;  // the person chose to keep the page awake in the background
};

// The page's address: the engine's once it has one, else the address being opened.
QString AddressOf(const TPageRec &page);
// Whether the page can be shown without the network: a local address, or a page whose
// document completed without an error (the engine holds it).
bool PageAvailableOffline(const TPageRec &page);
// The address a person reads for a page (a local file as its path).
QString ReadableAddress(const QString &url);

// What changed in the page list; indices are those after the change (a removed page's before).
struct PageChange {
    enum Kind { Inserted, Removed, Moved, Activated, Content };
    enum Field { TabText = 1, Icon = 2, State = 4, Mark = 8, Sleep = 16 };
    Q_DECLARE_FLAGS(Fields, Field)

    Kind kind = Content;
    int index = -1;
    int from = -1;  // Moved: the old index
    Fields fields;
    bool operator==(const PageChange &) const = default;
};

// The ordered page list whose index is the tab index: the page records, the active page,
// locking, the closed-pages list and the close rule. It has no widgets; the tab strip, the
// page stack and the child-window area observe its one change notification.
class PageListModel : public QObject {
    Q_OBJECT
public:
    PageListModel(TkrSettings &settings, Questions &questions, QObject *parent = nullptr);

    int count() const { return int(m_pages.size()); }
    TPageRec *at(int index) const;
    TkrWebBrowser *browserAt(int index) const;
    int indexOf(const TkrWebBrowser *browser) const;
    TPageRec *recordOf(const TkrWebBrowser *browser) const { return at(indexOf(browser)); }
    int activeIndex() const { return m_active; }

    // Adds a page where the opening rules put it (position 0: by the settings) and returns its
    // index; it becomes active when asked or when it is the only page.
    int insert(std::unique_ptr<TPageRec> record, int requestedPosition, bool activate);
    // Takes a page out; the active page's successor is chosen by the rule after a close.
    std::unique_ptr<TPageRec> remove(int index);
    void move(int from, int to);
    void setActive(int index);

    void setTabText(int index, const QString &text);
    void setImage(int index, int image);
    // Marks the tab with a colour reference; -1 removes the mark.
    void setMark(int index, int color);
    // The page fell asleep, slept deeper or woke; or its keep-awake choice changed.
    void setSleep(int index, PageSleep sleep);
    void setKeepAwake(int index, bool keep);
    // The page's icon changed (site icon, state picture).
    void iconChanged(int index);
    bool isLocked(int index) const;

    // The close rule: counts a blocked pop-up for a script's close, asks before a locked page is
    // closed when the mode and settings say so. True when the page may close.
    bool approveClose(int index, CloseMode mode);
    // Asks whether a locked page may close; an unlocked page may.
    bool askCloseLocked(int index);
    void countBlockedPopup();

    ClosedPages &closed() { return m_closed; }
    const ClosedPages &closed() const { return m_closed; }

Q_SIGNALS:
    void changed(const ondrel::PageChange &change);

private:
    void notify(PageChange::Kind kind, int index, int from = -1, PageChange::Fields fields = {});

    TkrSettings &m_settings;
    Questions &m_questions;
    std::vector<std::unique_ptr<TPageRec>> m_pages;
    int m_active = -1;
    ClosedPages m_closed;
};

}  // namespace ondrel

Q_DECLARE_OPERATORS_FOR_FLAGS(ondrel::PageChange::Fields)
Q_DECLARE_METATYPE(ondrel::PageChange)
