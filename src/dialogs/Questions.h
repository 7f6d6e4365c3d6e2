#pragma once

#include <QString>

class QWidget;

namespace ondrel {

// The yes/no questions the program asks. A window asks through this interface so that the
// questions can be answered by a script (tests) or by a person (the dialogs below).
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

// Asks with modal dialogs over a parent window.
class DialogQuestions : public Questions {
public:
    explicit DialogQuestions(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }
    bool AskYesNo(const QString &caption, const QString &text, bool noIsDefault) override;
    int AskWithDontAsk(const QString &caption, const QString &text, const QString &checkText, bool &checked,
                       bool yesFirst) override;
    bool AskText(const QString &caption, const QString &prompt, QString &value) override;

private:
    QWidget *m_parent;
};

}  // namespace ondrel
