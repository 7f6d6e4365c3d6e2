#pragma once

#include "dialogs/Questions.h"

#include <QString>

namespace ondrel {

class TFrmMain;

// Answers every question with No and leaves check boxes as they are: a start that must not wait
// for a person (the screenshot) never blocks on a question.
class DefaultAnswers : public Questions {
public:
    bool AskYesNo(const QString &, const QString &, bool) override { return false; }
    int AskWithDontAsk(const QString &, const QString &, const QString &, bool &, bool) override { return kNo; }
};

// Once the start-up pages have finished loading (or after a minute), renders the window to a
// PNG file and ends the program: status 0 when the file was written, 1 otherwise.
void TakeScreenshotWhenLoaded(TFrmMain &window, const QString &file);

}  // namespace ondrel
