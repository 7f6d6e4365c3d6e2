#pragma once

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace ondrel {

// The confirmation box with a "Don't ask me again" check box: question icon at the left, the
// text in a borderless read-only memo, the check box below, No at the right and Yes left of it.
class AskWithDontAskDialog : public QDialog {
    Q_OBJECT
public:
    AskWithDontAskDialog(const QString &caption, const QString &text, const QString &checkText, bool checked, bool yesFirst,
                         const QString &noCaption, const QString &yesCaption, QWidget *parent = nullptr);
    bool isChecked() const;
    QPushButton *yesButton() const { return m_yes; }
    QPushButton *noButton() const { return m_no; }
    QCheckBox *checkBox() const { return m_check; }

private:
    QPlainTextEdit *m_memo;
    QCheckBox *m_check;
    QPushButton *m_yes;
    QPushButton *m_no;
};

}  // namespace ondrel
