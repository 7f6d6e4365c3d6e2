#pragma once

#include <QComboBox>
#include <QStringList>

class QMimeData;

namespace ondrel {

// A combo box with a history of entries: an added text moves to the top, the text typed is
// completed from the entries beginning with it, its words are reported on every change, and
// a text dropped on it is added and shown.
class TkrComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TkrComboBox(QWidget *parent = nullptr);

    bool autoComplete = true;
    int minLengthComplete = 0;
    bool addNewItem = true;

    // Moves the trimmed text to the top of the entries (inserting it when new) and shows it.
    void AddToHistory(const QString &text);
    // A dropped text is added and shown; false when nothing was taken.
    bool DropData(const QMimeData *data);

Q_SIGNALS:
    // The text changed; its words by the comma-text rule.
    void editChange(const QStringList &words);
    // Enter was pressed with the list closed.
    void entered();
    // Once, before the list first drops down or the first key is handled.
    void canInitItem();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showPopup() override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void initOnce();
    void complete(const QString &text);

    bool m_initDone = false;
    bool m_noCompletion = false;  // the last key was Backspace or "."
};

}  // namespace ondrel
