/*
 * Declares DialogQuestions, which shows every question as a modal dialog over m_parent, a parent
 * that setParent can change between questions.
 */
#pragma once

#include "common/Questions.h"

#include <QString>

class QWidget;

namespace ondrel {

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
    // The parent is not owned and may be null, which gives dialogs with no parent.
    QWidget *m_parent;
};

}  // namespace ondrel
