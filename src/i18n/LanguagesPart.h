#pragma once

#include "common/WindowPart.h"

#include <QPointer>
#include <QString>

class QMainWindow;

namespace ondrel {

// The languages in the main window: the languages menu at the end of the View menu (the
// command "actView_Languages", with "actView_Languages_Customize" that opens the folder), and
// switching the language of every open window when a language is chosen there.
class LanguagesPart : public WindowPart {
public:
    // languageFolder: where the language files are; empty: the program's own folder.
    explicit LanguagesPart(QString languageFolder = {});

    void Created(WindowContext &context) override;
    // The language in effect from now on, in every open window that the file has texts for.
    void SwitchLanguage(const QString &path);

private:
    QString m_folder;
    QPointer<QMainWindow> m_window;
    TkrSettings *m_settings = nullptr;
};

}  // namespace ondrel
