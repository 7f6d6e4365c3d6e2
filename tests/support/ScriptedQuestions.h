#pragma once

#include "dialogs/Questions.h"

#include <QStringList>

#include <optional>

namespace ondrel::test {

// Answers the program's questions from a script and records what was asked.
class ScriptedQuestions : public Questions {
public:
    explicit ScriptedQuestions(bool answerYes = false) : yesNoAnswer(answerYes), dontAskAnswer(answerYes ? kYes : kNo) {}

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
    // AskText: the proposal seen last, and the answer (none: Cancel).
    QString proposedText;
    std::optional<QString> textAnswer;
    bool AskText(const QString &, const QString &prompt, QString &value) override {
        asked << prompt;
        proposedText = value;
        if (!textAnswer) return false;
        value = *textAnswer;
        return true;
    }
};

}  // namespace ondrel::test
