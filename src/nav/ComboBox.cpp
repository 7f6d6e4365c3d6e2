/*
 * Makes an editable combo box keep a newest-first list of entries and complete typed text inline
 * from it. The event filter watches key presses on both the box and its line edit. The first key
 * press, or the first drop-down, emits canInitItem once. Each key press records whether Backspace
 * or "." turns completion off. Enter with the list closed records the text and emits entered.
 * Every edit, typed or set, reports its words through editChange.
 */
#include "ComboBox.h"

#include "common/DropData.h"
#include "nav/SearchWords.h"

#include <QAbstractItemView>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

namespace ondrel {

TkrComboBox::TkrComboBox(QWidget *parent) : QComboBox(parent) {
    setEditable(true);
    setCompleter(nullptr);  // completion is the box's own, by its rule
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(15);
    setAcceptDrops(true);
    lineEdit()->setAcceptDrops(false);
    // Keys come to the box itself, which hands them to its line edit without event filters; a
    // key sent to the line edit itself comes through its filter.
    installEventFilter(this);
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, &TkrComboBox::complete);
    connect(this, &QComboBox::editTextChanged, this, [this](const QString &text) { Q_EMIT editChange(SplitSearchWords(text)); });
}

void TkrComboBox::initOnce() {
    if (m_initDone) return;
    m_initDone = true;
    Q_EMIT canInitItem();
}

void TkrComboBox::showPopup() {
    initOnce();
    QComboBox::showPopup();
}

void TkrComboBox::AddToHistory(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return;
    // An exact, case-sensitive match is removed first, so the text appears only once, at index 0.
    if (const int at = findText(trimmed, Qt::MatchExactly | Qt::MatchCaseSensitive); at >= 0) removeItem(at);
    insertItem(0, trimmed);
    setCurrentIndex(0);
    setEditText(trimmed);
}

void TkrComboBox::complete(const QString &text) {
    // With minLengthComplete at 0, any non-empty typed text is completed.
    if (m_noCompletion || !autoComplete || text.isEmpty() || text.size() < minLengthComplete) return;
    for (int i = 0; i < count(); ++i) {
        const QString item = itemText(i);
        if (item.size() > text.size() && item.startsWith(text, Qt::CaseInsensitive)) {
            // Keeps the typed text and appends the rest of the first longer entry that begins with
            // it, ignoring case. The appended part is then selected from the end backwards: typing
            // "ex" against "example" shows "example" with "ample" (7 - 2 = 5 characters) selected,
            // so the next key replaces it.
            lineEdit()->setText(text + item.mid(text.size()));
            lineEdit()->setSelection(int(item.size()), -int(item.size() - text.size()));
            return;
        }
    }
}

bool TkrComboBox::eventFilter(QObject *watched, QEvent *event) {
    if ((watched == this || watched == lineEdit()) && event->type() == QEvent::KeyPress) {
        initOnce();
        auto *key = static_cast<QKeyEvent *>(event);
        // Set on every key press, so only the latest key decides whether complete runs on the
        // following textEdited.
        m_noCompletion = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Period;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !view()->isVisible()) {
            if (addNewItem) AddToHistory(currentText());
            Q_EMIT entered();
            // Returning true keeps Enter from the combo box's own handling.
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void TkrComboBox::dragEnterEvent(QDragEnterEvent *event) {
    if (event->mimeData()->hasText() || event->mimeData()->hasHtml()) event->acceptProposedAction();
}

void TkrComboBox::dropEvent(QDropEvent *event) {
    if (DropData(event->mimeData())) event->acceptProposedAction();
}

bool TkrComboBox::DropData(const QMimeData *data) {
    // Dropped HTML comes in as its text.
    const QString text = DroppedPlainText(*data).trimmed();
    if (text.isEmpty()) return false;
    AddToHistory(text);
    return true;
}

}  // namespace ondrel
