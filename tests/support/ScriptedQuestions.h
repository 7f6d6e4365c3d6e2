#pragma once

#include "dialogs/Questions.h"

#include <QStringList>

namespace ondrel::test {

// Answers the program's questions from a script and records what was asked.
class ScriptedQuestions : public Questions {
public:
    explicit ScriptedQuestions(bool answerYes = false)
        : yesNoAnswer(answerYes), dontAskAnswer(answerYes ? kYes : kNo) {}

    bool yesNoAnswer;
    int dontAskAnswer;
    bool leaveChecked = false;
    QStringList asked;

    bool AskYesNo(const QString &, const QString &text, bool) override {
        asked << text;
        return yesNoAnswer;
    }
    int AskWithDontAsk(const QString &, const QString &text, const QString &, bool &checked, bool) override {
        asked << text;
        checked = leaveChecked;
        return dontAskAnswer;
    }
};

}  // namespace ondrel::test
