/*
 * Implements the ask-with-don't-ask dialog with fixed pixel geometry, and the three modal
 * questions of DialogQuestions: a yes/no message box, that dialog, and a text input. The dialog
 * places its widgets from top to bottom. The memo's height comes from the wrapped text, and the
 * check box, the buttons and the window height all follow from it. Each question builds its dialog
 * on the stack over m_parent, runs it with exec, and hands answers back through reference
 * parameters.
 */
#include "AskWithDontAskDialog.h"

#include "Questions.h"
#include "i18n/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>

namespace ondrel {

namespace {

constexpr int kClientWidth = 500;
constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 26;
// No runs from x 384 to 484, which is 16 short of the 500 width. Yes sits 116 to its left, so 100
// wide with a 16-pixel gap.
constexpr int kNoButtonX = 384;

}  // namespace

AskWithDontAskDialog::AskWithDontAskDialog(const QString &caption, const QString &text, const QString &checkText, bool checked,
                                           bool yesFirst, const QString &noCaption, const QString &yesCaption, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(caption);
    setFont(QApplication::font("QMenu"));

    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(kIconSize, kIconSize));
    icon->setGeometry(kMargin, kMargin, kIconSize, kIconSize);

    m_memo = new QPlainTextEdit(text, this);
    m_memo->setReadOnly(true);
    m_memo->setFrameStyle(QFrame::NoFrame);
    m_memo->setBackgroundRole(QPalette::Button);
    m_memo->viewport()->setBackgroundRole(QPalette::Button);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int memoX = kMargin + kIconSize + kMargin;
    // The memo is 452 - 32 = 420 wide. Starting at x 64 (16 + 32 + 16), it ends at 484, in line
    // with No's right edge.
    const int memoWidth = 452 - kIconSize;
    m_memo->setGeometry(memoX, kMargin, memoWidth, 10);
    const int lineHeight = m_memo->fontMetrics().lineSpacing();
    // The text is measured 8 pixels narrower than the memo, and the huge height only keeps the
    // measure from clipping. The memo is then at least one line tall, plus 8.
    const QRect textBounds = m_memo->fontMetrics().boundingRect(QRect(0, 0, memoWidth - 8, 100000), Qt::TextWordWrap, text);
    const int memoHeight = qMax(lineHeight, textBounds.height()) + 8;
    m_memo->setFixedHeight(memoHeight);

    m_check = new QCheckBox(checkText, this);
    m_check->setChecked(checked);
    const int checkHeight = m_check->sizeHint().height();
    m_check->setGeometry(memoX, kMargin + memoHeight + kMargin, memoWidth, checkHeight);

    const int buttonY = m_check->y() + checkHeight + kMargin;
    m_no = new QPushButton(noCaption, this);
    m_no->setGeometry(kNoButtonX, buttonY, kButtonWidth, kButtonHeight);
    m_yes = new QPushButton(yesCaption, this);
    m_yes->setGeometry(kNoButtonX - 116, buttonY, kButtonWidth, kButtonHeight);
    connect(m_yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_no, &QPushButton::clicked, this, &QDialog::reject);
    // With yesFirst, Yes is the default button and comes before No in the focus chain; otherwise
    // No is the default.
    if (yesFirst) {
        QWidget::setTabOrder(m_yes, m_no);
        m_yes->setDefault(true);
    } else {
        QWidget::setTabOrder(m_no, m_yes);
        m_no->setDefault(true);
    }
    // This puts the check box right after No in the focus chain.
    QWidget::setTabOrder(m_no, m_check);

    // The 90 is 16 above the memo, 16 under it, 16 under the check box, 26 for the buttons and 16
    // below them.
    setFixedSize(kClientWidth, memoHeight + checkHeight + 90);
    // The dialog is centred on the primary screen, not over the parent.
    if (QScreen *screen = QApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
}

bool AskWithDontAskDialog::isChecked() const { return m_check->isChecked(); }

bool DialogQuestions::AskYesNo(const QString &caption, const QString &text, bool noIsDefault) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, m_parent);
    box.button(QMessageBox::Yes)->setText(Msg("CKR_BtnYes"));
    box.button(QMessageBox::No)->setText(Msg("CKR_BtnNo"));
    box.setDefaultButton(noIsDefault ? QMessageBox::No : QMessageBox::Yes);
    // Any answer but Yes, closing the box included, is false.
    return box.exec() == QMessageBox::Yes;
}

int DialogQuestions::AskWithDontAsk(const QString &caption, const QString &text, const QString &checkText, bool &checked,
                                    bool yesFirst) {
    AskWithDontAskDialog dialog(caption, text, checkText, checked, yesFirst, Msg("CKR_BtnNo"), Msg("CKR_BtnYes"), m_parent);
    // Any rejection gives kNo, and the check box state is copied back to checked whatever the
    // answer.
    const int answer = dialog.exec() == QDialog::Accepted ? kYes : kNo;
    checked = dialog.isChecked();
    return answer;
}

bool DialogQuestions::AskText(const QString &caption, const QString &prompt, QString &value) {
    QInputDialog dialog(m_parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(Msg("CKR_BtnOk"));
    dialog.setCancelButtonText(Msg("CKR_BtnCancel"));
    // The prompt label is found as the dialog's first QLabel child and set to wrap.
    if (QLabel *label = dialog.findChild<QLabel *>()) label->setWordWrap(true);
    // On cancel, value keeps what the caller passed in.
    if (dialog.exec() != QDialog::Accepted) return false;
    value = dialog.textValue();
    return true;
}

}  // namespace ondrel
