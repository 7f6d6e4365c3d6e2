/*
 * A find-in-page bar that floats over the top right of the page client and searches the active
 * page's engine as the person types. Each search takes a fresh request number, and only the answer
 * to the newest one updates the match label, the no-match colour and the matchesFound signal. The
 * bar remembers which page holds its marks so it can stop finding there when the active page
 * changes, a new document loads, or the bar closes. Event filters on the edit and on the parent
 * widget route the bar's own keys and keep the bar placed when the client is resized.
 */
#include "FindBar.h"

#include "common/KeptKeys.h"
#include "host/ZTWebBrowser.h"
#include "i18n/Messages.h"
#include "i18n/TkrTrans.h"
#include "pages/PageArea.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>
#include <QToolButton>

namespace ondrel {

namespace {

constexpr int kRightMargin = 24;  // keeps the page's scroll bar free
constexpr int kEditWidth = 220;

QToolButton *makeButton(QWidget *parent, const QIcon &icon, const char *name) {
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(icon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

// The bar is a child of the page client, so it floats over the pages and place() measures against
// the client's width.
TkrFindBar::TkrFindBar(PageArea &pages) : QFrame(pages.pageClient()), m_pages(pages) {
    setObjectName(QStringLiteral("pnlFindBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edtFindText"));
    m_edit->setClearButtonEnabled(true);
    m_edit->setMinimumWidth(kEditWidth);
    // The filter takes Enter, F3 and Escape while the edit has the focus; see eventFilter.
    m_edit->installEventFilter(this);
    // F3 finds the next match here, although elsewhere it steps to the next page.
    KeepKeys(*m_edit, {QKeyCombination(Qt::Key_F3), QKeyCombination(Qt::ShiftModifier, Qt::Key_F3)});
    m_matches = new QLabel(this);
    m_matches->setObjectName(QStringLiteral("lblFindMatches"));
    // Wide enough for a four-digit count on each side, so the bar does not change width with every
    // answer.
    m_matches->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("9999 / 9999")));
    m_previous = makeButton(this, style()->standardIcon(QStyle::SP_ArrowUp), "btnFindPrevious");
    m_next = makeButton(this, style()->standardIcon(QStyle::SP_ArrowDown), "btnFindNext");
    m_close = makeButton(this, style()->standardIcon(QStyle::SP_DialogCloseButton), "btnFindClose");

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(m_edit);
    layout->addWidget(m_matches);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    layout->addWidget(m_close);

    // Typing always searches forward from the start of a new text.
    connect(m_edit, &QLineEdit::textChanged, this, [this] { find(false); });
    connect(m_previous, &QToolButton::clicked, this, &TkrFindBar::FindPrevious);
    connect(m_next, &QToolButton::clicked, this, &TkrFindBar::FindNext);
    connect(m_close, &QToolButton::clicked, this, &TkrFindBar::Close);
    connect(&m_pages, &PageArea::activePageChanged, this, &TkrFindBar::onActivePageChanged);
    connect(&m_pages, &PageArea::documentComplete, this, &TkrFindBar::onDocumentComplete);
    // Watching the client's resizes keeps the bar pinned to its right edge.
    parentWidget()->installEventFilter(this);

    m_findAction = new QAction(this);
    m_findAction->setObjectName(QStringLiteral("pmiEdit_Find"));
    ApplyBuiltInText(*m_findAction, QStringLiteral("FrmMain"));
    m_findAction->setShortcut(QKeySequence(QKeySequence::Find));
    connect(m_findAction, &QAction::triggered, this, &TkrFindBar::Open);

    // Without an installed message table the texts are set once and never follow a language
    // change.
    if (MessageTable *table = InstalledMessageTable()) connect(table, &MessageTable::changed, this, &TkrFindBar::retranslate);
    retranslate();
    // The bar starts hidden, and find() does nothing but clear while it is hidden.
    hide();
}

void TkrFindBar::retranslate() {
    m_edit->setPlaceholderText(Msg("CKR_FindPlaceholder"));
    m_previous->setToolTip(Msg("CKR_FindPrevious"));
    m_next->setToolTip(Msg("CKR_FindNext"));
    m_close->setToolTip(Msg("CKR_FindClose"));
}

QString TkrFindBar::text() const { return m_edit->text(); }

QString TkrFindBar::matchText() const { return m_matches->text(); }

void TkrFindBar::Open() {
    // With no active page there is nothing to search, so the shortcut does nothing.
    if (!m_pages.ActivePageBrowser()) return;
    const bool wasOpen = isVisible();
    show();
    place();
    raise();
    m_edit->setFocus(Qt::ShortcutFocusReason);
    m_edit->selectAll();
    // Opened again on a page that holds no marks: the text is looked for there.
    if (!wasOpen && !text().isEmpty()) find(false);
}

void TkrFindBar::Close() {
    // A hidden bar has no marks to take away and must not steal the page's focus.
    if (isHidden()) return;
    clearPage();
    hide();
    m_matches->clear();
    if (TkrWebBrowser *page = m_pages.ActivePageBrowser()) page->setFocus(Qt::OtherFocusReason);
}

void TkrFindBar::find(bool backward) {
    TkrWebBrowser *page = m_pages.ActivePageBrowser();
    // The counter rises even on the early return below, so an answer still on its way from a
    // previous text is dropped once the text is cleared.
    const int request = ++m_request;
    if (isHidden() || !page || text().isEmpty()) {
        clearPage();
        showMatches({});
        return;
    }
    // A different page became active since the last search: the marks on the old page are taken
    // away before searching the new one.
    if (m_searched && m_searched != page) clearPage();
    m_searched = page;
    // The callback checks the QPointer before touching this, so an answer arriving after the bar
    // is destroyed is ignored.
    page->Engine()->FindText(text(), backward, [this, self = QPointer<TkrFindBar>(this), request](const FindMatches &matches) {
        if (self && request == m_request) showMatches(matches);
    });
}

void TkrFindBar::showMatches(const FindMatches &matches) {
    // An empty text with zero matches shows nothing rather than "No matches"; with active 2 and
    // count 5 the label is the CKR_FindMatches text filled with 2 and 5.
    const bool none = !text().isEmpty() && matches.count == 0;
    m_matches->setText(none                ? Msg("CKR_FindNoMatches")
                       : matches.count > 0 ? Msg("CKR_FindMatches").arg(matches.active).arg(matches.count)
                                           : QString());
    // The palette changes only when the no-match state flips; a default-constructed palette takes
    // the reddish base away again.
    if (none != m_noMatches) {
        m_noMatches = none;
        // A text that is not in the page shows in a reddish box.
        QPalette palette;
        if (none) {
            palette = m_edit->palette();
            palette.setColor(QPalette::Base, QColor(0xff, 0xdd, 0xdd));
        }
        m_edit->setPalette(palette);
    }
    // The label's text width may have changed, so the bar is resized and placed at the right edge
    // again.
    adjustSize();
    place();
    Q_EMIT matchesFound(matches);
}

void TkrFindBar::clearPage() {
    if (m_searched) m_searched->Engine()->StopFinding();
    m_searched = nullptr;
}

void TkrFindBar::onActivePageChanged() {
    if (isHidden()) return;
    // An open bar follows the active page and searches it anew; with no page left, find() has
    // already cleared and the bar then closes.
    if (m_searched != m_pages.ActivePageBrowser()) find(false);
    if (!m_pages.ActivePageBrowser()) Close();
}

void TkrFindBar::onDocumentComplete(int index) {
    // A new document of the searched page: its matches are counted afresh.
    if (isHidden() || text().isEmpty() || index != m_pages.ActivePageIndex()) return;
    clearPage();
    find(false);
}

void TkrFindBar::place() {
    const QWidget *client = parentWidget();
    if (!client) return;
    // Example: a client 800 wide and a bar 300 wide give x = 800 − 300 − 24 = 476; a narrower
    // client is clamped to x = 0.
    resize(sizeHint().expandedTo(minimumSizeHint()));
    move(qMax(0, client->width() - width() - kRightMargin), 0);
}

bool TkrFindBar::isBarKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F3 || key == Qt::Key_Escape;
}

bool TkrFindBar::eventFilter(QObject *watched, QEvent *event) {
    // The client's events are only watched for resizes and are never consumed.
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize && isVisible()) place();
        return false;
    }
    if (watched != m_edit || (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)) return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // The keypad flag is ignored, so keypad Enter counts as plain Enter.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    // Ctrl, Alt and the like pass through, so only plain or Shift combinations of the bar's keys
    // are taken.
    if (!isBarKey(key->key()) || (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)) return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // The window's own keys (Escape stops the page, F3 steps to the next page) wait.
        event->accept();
        return true;
    }
    if (key->key() == Qt::Key_Escape) Close();
    else find(modifiers == Qt::ShiftModifier);
    return true;
}

}  // namespace ondrel
