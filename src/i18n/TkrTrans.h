#pragma once

#include "LanguageFile.h"

#include <QString>

class QObject;
class QWidget;

namespace ondrel {

class MessageTable;
class TkrTrans;

// A window whose texts are not all held by named components (columns, buttons of a standard
// box, texts built from other texts) applies them here after the component walk.
class TranslationExtras {
public:
    virtual ~TranslationExtras() = default;
    virtual void ApplyTranslationExtras(const TkrTrans &trans) = 0;
};

// Applies one language file to windows. A window is translated by its name (objectName, the
// file's section): its caption, then each named component in component order, then its extras.
// A name missing from the file keeps the text in effect.
class TkrTrans {
public:
    explicit TkrTrans(const QString &path);
    explicit TkrTrans(LanguageFile file);

    const LanguageFile &file() const { return m_file; }

    // Refreshes the message table (the installed one when none is given) from "Consts".
    void LoadMessageTexts(MessageTable *table = nullptr) const;
    // Message texts, the component walk, then the window's extras.
    void TranslateWindow(QWidget &window) const;
    // Only the component walk and the window's caption.
    void TranslateComponents(QWidget &window) const;
    // The value of a name in the window's section, or the current text.
    QString text(const QWidget &window, const QString &name, const QString &current) const;

private:
    LanguageFile m_file;
};

// Gives one component its built-in text and hint by its name in a window's section; what the
// component already shows stays when the built-in table has no text for it.
void ApplyBuiltInText(QObject &component, const QString &section);
// The same for every named component of a window.
void ApplyBuiltInTexts(QWidget &window);

// A window that is created while a language is in effect: its built-in texts, then the
// language file (when it exists), then its extras.
void TranslateNewWindow(QWidget &window, const QString &languagePath);

}  // namespace ondrel
