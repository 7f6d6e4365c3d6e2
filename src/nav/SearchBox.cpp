/*
 * A search combo box that opens the chosen engine's results in a page and offers highlight and
 * find-next buttons for the typed words. The page record keeps each page's search words and
 * highlight state, so the highlight button follows the active page and a finished document is
 * highlighted again. Find-next buttons are shown and captioned from the words reported by
 * editChange, and each one searches the active page for its own word. Page-level work is delegated
 * to PageHighlight's functions, with QPointer guards on every asynchronous answer.
 */
#include "SearchBox.h"

#include "common/BrowserEnums.h"
#include "i18n/Languages.h"
#include "i18n/TkrTrans.h"
#include "nav/SearchTemplates.h"
#include "nav/SearchWords.h"
#include "nav/UrlFunctions.h"
#include "pages/PageArea.h"
#include "settings/TkrSettings.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>

namespace ondrel {

TkrSearchBox::TkrSearchBox(TkrSettings &settings, PageArea &pages, QWidget *parent)
    : TkrComboBox(parent), m_settings(settings), m_pages(pages) {
    setObjectName(QStringLiteral("cmbSearch"));
    setMinimumWidth(160);
    // The beep is replaceable. It gets true when nothing was found and false when the search
    // wrapped.
    beep = [](bool) { QApplication::beep(); };

    m_search = new QAction(QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView), QString(), this);
    m_search->setObjectName(QStringLiteral("actSearch_Search"));
    // The box's empty text is the search command's caption, in the language in effect.
    connect(m_search, &QAction::changed, this, [this] { lineEdit()->setPlaceholderText(StripCaption(m_search->text())); });
    ApplyBuiltInText(*m_search, QStringLiteral("FrmMain"));
    connect(m_search, &QAction::triggered, this, &TkrSearchBox::Search);
    m_focus = new QAction(this);
    m_focus->setObjectName(QStringLiteral("actOther_SetFocusToSearchBox"));
    ApplyBuiltInText(*m_focus, QStringLiteral("FrmMain"));
    // Both Ctrl+K and Ctrl+E move the focus to the box and select its text.
    m_focus->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_K), QKeySequence(Qt::CTRL | Qt::Key_E)});
    connect(m_focus, &QAction::triggered, this, [this] {
        setFocus(Qt::ShortcutFocusReason);
        lineEdit()->selectAll();
    });
    m_highlight = new QAction(this);
    m_highlight->setObjectName(QStringLiteral("actSearch_Highlight"));
    ApplyBuiltInText(*m_highlight, QStringLiteral("FrmMain"));
    m_highlight->setCheckable(true);
    connect(m_highlight, &QAction::triggered, this, &TkrSearchBox::ToggleHighlight);
    // The find-next buttons stay hidden until showFindNextButtons gives them words.
    for (int i = 0; i < kFindNextButtons; ++i) {
        auto *action = new QAction(this);
        action->setObjectName(QStringLiteral("tlbSearch_FindNext%1").arg(i + 1));
        action->setVisible(false);
        connect(action, &QAction::triggered, this, [this, i] { FindNext(i); });
        m_findNext << action;
    }
    connect(this, &TkrComboBox::editChange, this, &TkrSearchBox::showFindNextButtons);
    connect(this, &TkrComboBox::entered, this, &TkrSearchBox::Search);
    connect(&m_pages, &PageArea::documentComplete, this, &TkrSearchBox::onDocumentComplete);
    // The highlight button shows whether the newly active page currently holds marks; without a
    // record it is unchecked.
    connect(&m_pages, &PageArea::activePageChanged, this, [this] {
        const TPageRec *rec = m_pages.PageAt(m_pages.ActivePageIndex());
        m_highlight->setChecked(rec && rec->highlightedNow);
    });
}

void TkrSearchBox::showFindNextButtons(const QStringList &words) {
    for (int i = 0; i < kFindNextButtons; ++i) {
        m_findNext[i]->setVisible(i < words.size());
        // Buttons beyond the word count are hidden and captioned with an empty string by value().
        m_findNext[i]->setText(words.value(i));
    }
}

void TkrSearchBox::Search() {
    const QString text = currentText().trimmed();
    AddToHistory(text);
    const QString engine = m_settings.SearchEngine();
    // An empty box opens the engine's home page instead of a results page.
    const QString address = text.isEmpty() ? SearchTemplateHome(engine) : ExpandURLTemplate(engine, text);
    if (TkrWebBrowser *page = m_pages.OpenPage(address, true, LoadKind::Navigate, false))
        if (TPageRec *rec = m_pages.model().recordOf(page)) rec->searchWords = currentText();
}

void TkrSearchBox::FindNext(int button) {
    TkrWebBrowser *page = m_pages.ActivePageBrowser();
    // A button index outside 0 to kFindNextButtons − 1, or no active page, does nothing.
    if (!page || button < 0 || button >= kFindNextButtons) return;
    if (TPageRec *rec = m_pages.model().recordOf(page)) rec->searchWords = currentText();
    AddToHistory(currentText());
    QPointer<TkrSearchBox> self(this);
    FindNextWord(page, m_findNext[button]->text(), [self](FindResult result) {
        if (!self) return;
        // Found stays quiet; a wrap beeps with false and a miss beeps with true.
        if (result != FindResult::Found) self->beep(result == FindResult::NotFound);
        Q_EMIT self->findFinished(result);
    });
}

void TkrSearchBox::ToggleHighlight() {
    TkrWebBrowser *page = m_pages.ActivePageBrowser();
    TPageRec *rec = m_pages.model().recordOf(page);
    const QString text = currentText().trimmed();
    // With an empty box the button is forced off and the focus goes to the box; the page's
    // highlightOn is still updated to off below.
    if (text.isEmpty()) {
        m_highlight->setChecked(false);
        setFocus();
    }
    if (!rec) return;
    rec->highlightOn = m_highlight->isChecked();
    if (text.isEmpty()) return;
    // Unchecking removes the marks only when they belong to the text in the box; otherwise the
    // box's text is highlighted and the button follows whether anything was found.
    if (!m_highlight->isChecked() && rec->searchWords == currentText()) {
        RemoveHighlights(m_pages, page);
        Q_EMIT highlightFinished(false);
        return;
    }
    QPointer<TkrSearchBox> self(this);
    HighlightWords(m_pages, page, currentText(), [self, text](bool found) {
        if (!self) return;
        self->m_highlight->setChecked(found);
        if (found) self->AddToHistory(text);
        else self->beep(true);
        Q_EMIT self->highlightFinished(found);
    });
}

void TkrSearchBox::onDocumentComplete(int index, const QString &url) {
    TPageRec *rec = m_pages.model().at(index);
    if (!rec) return;
    TkrWebBrowser *page = rec->Browser;
    const bool active = m_pages.IsActivePage(page);
    // Search words found in the finished page's address go to the history and become the page's
    // words; for a background page the box's text is put back.
    if (const SearchWordsResult words = SearchWordsFromURL(url); words.found) {
        const QString shown = currentText();
        AddToHistory(words.words);
        if (!active) setEditText(shown);
        rec->searchWords = words.words;
    }
    // Each finished document of a page whose highlighting is on is marked again, and only the
    // active page's answer moves the button.
    if (!rec->highlightOn || rec->searchWords.isEmpty()) return;
    QPointer<TkrSearchBox> self(this);
    HighlightWords(m_pages, page, rec->searchWords, [self, active](bool found) {
        if (!self) return;
        if (active) self->m_highlight->setChecked(found);
        Q_EMIT self->highlightFinished(found);
    });
}

}  // namespace ondrel
