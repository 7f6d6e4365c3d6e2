#pragma once

#include <QString>

namespace ondrel {

// The yes/no questions the program asks. A window asks through this interface so that the
// questions can be answered by a script (tests) or by a person (DialogQuestions in dialogs/).
class Questions {
public:
    static constexpr int kYes = 6;
    static constexpr int kNo = 7;

    virtual ~Questions() = default;
    virtual bool AskYesNo(const QString &caption, const QString &text, bool noIsDefault) = 0;
    // Returns kYes or kNo; checked goes in as the box's state and comes back as the user left it.
    virtual int AskWithDontAsk(const QString &caption, const QString &text, const QString &checkText, bool &checked,
                               bool yesFirst) = 0;
    // A line of text: value goes in as the proposal and comes back as entered; false on Cancel.
    virtual bool AskText(const QString &caption, const QString &prompt, QString &value) {
        (void)caption, (void)prompt, (void)value;
        return false;
    }
};

}  // namespace ondrel
