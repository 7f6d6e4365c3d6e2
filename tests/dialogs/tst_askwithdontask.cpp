// The confirmation box with its "Don't ask me again" check box.

#include "dialogs/AskWithDontAskDialog.h"
#include "dialogs/Questions.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace ondrel;

// Qt Test case for AskWithDontAskDialog: it checks the dialog's fixed layout figures for short and
// wrapping text, that longer text makes the box taller, and that DialogQuestions::AskWithDontAsk
// returns the clicked button's answer together with the final state of the check box.
class AskWithDontAskTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two rows so the layout is checked with a question that fits on one line and with a
    // 680-character one (40 repeats of 17 characters) that must wrap over many lines.
    void layout_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("one line") << "Are you sure you want to close all tabs and exit?";
        QTest::newRow("many lines") << QString("A long question. ").repeated(40);
    }
    void layout() {
        QFETCH(QString, text);
        AskWithDontAskDialog dialog(QStringLiteral("Ondrel"), text, QStringLiteral("Don't ask me again"), true, true,
                                    QStringLiteral("No"), QStringLiteral("Yes"));
        // The width stays 500 for both rows; only the height follows the text.
        QCOMPARE(dialog.width(), 500);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Ondrel"));
        const auto *memo = dialog.findChild<QPlainTextEdit *>();
        QVERIFY(memo->isReadOnly());
        QCOMPARE(memo->geometry().left(), 64);
        // The memo starts at x 64 and is 420 wide (452 minus 32).
        QCOMPARE(memo->width(), 452 - 32);
        // geometry().bottom() is the last pixel row of the memo, so the +1 gives the first row
        // below it and the check box sits 16 pixels lower.
        QCOMPARE(dialog.checkBox()->y(), memo->geometry().bottom() + 1 + 16);
        // 384 plus the 100-pixel width ends at 484, leaving 16 pixels to the 500-pixel edge.
        QCOMPARE(dialog.noButton()->geometry(), QRect(384, dialog.checkBox()->geometry().bottom() + 1 + 16, 100, 26));
        // 116 is the 100-pixel button width plus a 16-pixel gap, on the same row as No.
        QCOMPARE(dialog.yesButton()->geometry(), QRect(384 - 116, dialog.noButton()->y(), 100, 26));
        // The 90 covers every fixed margin and the button row, so the height grows only through
        // the memo and check box.
        QCOMPARE(dialog.height(), memo->height() + dialog.checkBox()->height() + 90);
        QVERIFY(dialog.yesButton()->isDefault());
        QVERIFY(dialog.isChecked());
    }

    void longerTextMakesTheBoxTaller() {
        AskWithDontAskDialog shortBox(QStringLiteral("Ondrel"), QStringLiteral("Short?"), QStringLiteral("x"), false, true,
                                      QStringLiteral("No"), QStringLiteral("Yes"));
        AskWithDontAskDialog longBox(QStringLiteral("Ondrel"), QString("Long text. ").repeated(60), QStringLiteral("x"), false,
                                     true, QStringLiteral("No"), QStringLiteral("Yes"));
        QVERIFY(longBox.height() > shortBox.height());
    }

    void answersAndCheckBoxComeBack_data() {
        QTest::addColumn<bool>("clickYes");
        QTest::addColumn<bool>("toggle");
        QTest::newRow("yes, box kept") << true << false;
        QTest::newRow("no, box toggled") << false << true;
    }
    void answersAndCheckBoxComeBack() {
        QFETCH(bool, clickYes);
        QFETCH(bool, toggle);
        DialogQuestions questions;
        // AskWithDontAsk blocks in the dialog's modal loop, so this zero-delay timer fires inside
        // that loop once the dialog is the active modal widget; capturing by reference is sound
        // because this function is still waiting.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<AskWithDontAskDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // The box starts checked, so one click leaves it unchecked.
            if (toggle) dialog->checkBox()->click();
            (clickYes ? dialog->yesButton() : dialog->noButton())->click();
        });
        // In and out: goes in as the box's initial state and comes back as its state when the
        // dialog closed, so a toggle turns true into false.
        bool checked = true;
        const int answer = questions.AskWithDontAsk(QStringLiteral("Ondrel"), QStringLiteral("Question?"),
                                                    QStringLiteral("Don't ask me again"), checked, true);
        QCOMPARE(answer, clickYes ? Questions::kYes : Questions::kNo);
        QCOMPARE(checked, !toggle);
    }
};

ONDREL_TEST_MAIN(AskWithDontAskTest)
#include "tst_askwithdontask.moc"
