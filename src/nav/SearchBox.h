#pragma once

#include "nav/ComboBox.h"
#include "nav/PageHighlight.h"

#include <QList>

#include <functional>

class QAction;

namespace ondrel {

class PageArea;
class TkrSettings;
class TkrWebBrowser;

// The search bar: searches the configured search engine in a new page, finds the words in the
// active page one by one (one find-next button per word, at most ten), marks them all in the
// page, and takes over the words of a search engine's result page.
class TkrSearchBox : public TkrComboBox {
    Q_OBJECT
public:
    static constexpr int kFindNextButtons = 10;

    TkrSearchBox(TkrSettings &settings, PageArea &pages, QWidget *parent = nullptr);

    // actSearch_Search: opens the search for the text in a new page.
    void Search();
    // actSearch_Highlight's handler, after the action toggled its check mark.
    void ToggleHighlight();
    // A find-next button: finds its word in the active page.
    void FindNext(int button);

    QAction *searchAction() const { return m_search; }
    QAction *highlightAction() const { return m_highlight; }
    // Puts the focus in the box with its text selected.
    QAction *focusAction() const { return m_focus; }
    QList<QAction *> findNextActions() const { return m_findNext; }

    // Sounds the information beep (wrapped) or the warning beep (not found).
    std::function<void(bool warning)> beep;

Q_SIGNALS:
    void findFinished(ondrel::FindResult result);
    void highlightFinished(bool found);

private:
    void showFindNextButtons(const QStringList &words);
    void onDocumentComplete(int index, const QString &url);

    TkrSettings &m_settings;
    PageArea &m_pages;
    QAction *m_search = nullptr;
    QAction *m_highlight = nullptr;
    QAction *m_focus = nullptr;
    QList<QAction *> m_findNext;
};

}  // namespace ondrel
