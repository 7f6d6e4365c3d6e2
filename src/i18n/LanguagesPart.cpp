/*
 * Puts the languages menu into the main window and switches the language of the open windows.
 * Created keeps the window and the settings, builds the languages menu and its customize command,
 * and gives a LanguagesMenu a callback into SwitchLanguage. SwitchLanguage stores the chosen file
 * in the settings, translates the main window and then each other named top-level window that the
 * file has a section for, and finally points the side panel at that language's search page.
 * SwitchLanguage does nothing until Created has set the window and settings pointers.
 */
#include "LanguagesPart.h"

#include "LanguageMenu.h"
#include "Languages.h"
#include "TkrTrans.h"
#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "settings/TkrSettings.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QUrl>

namespace ondrel {

LanguagesPart::LanguagesPart(QString languageFolder)
    : m_folder(languageFolder.isEmpty() ? LanguageFolder() : std::move(languageFolder)) {}

void LanguagesPart::Created(WindowContext &context) {
    m_window = &context.window;
    m_settings = &context.settings;
    auto *languages = new QMenu(&context.window);
    languages->setObjectName(QStringLiteral("pmiView_Languages"));
    QAction *command = languages->menuAction();
    command->setObjectName(QStringLiteral("actView_Languages"));
    ApplyBuiltInText(*command, context.window.objectName());
    context.commands.Register(command);

    auto *customize = new QAction(&context.window);
    customize->setObjectName(QStringLiteral("actView_Languages_Customize"));
    ApplyBuiltInText(*customize, context.window.objectName());
    // The lambda captures the folder by value, not this part. mkpath creates the folder first so
    // that the file manager always has a folder to open.
    QObject::connect(customize, &QAction::triggered, customize, [folder = m_folder] {
        QDir().mkpath(folder);
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    });
    context.commands.Register(customize);
    new LanguagesMenu(*languages, context.settings, m_folder, *customize, [this](const QString &path) { SwitchLanguage(path); });

    context.menus.AddSubMenu(languages->objectName(), languages);
    context.menus.Add(QStringLiteral("pmiView"), {languages->objectName()});
}

void LanguagesPart::SwitchLanguage(const QString &path) {
    // A path that is not an existing file is ignored: the setting, the texts and the side panel
    // page all stay as they are.
    if (!m_window || !m_settings || !QFileInfo(path).isFile()) return;
    m_settings->SetCurrentLanguage(path);
    const TkrTrans language(path);
    language.TranslateWindow(*m_window);
    // Windows with no object name, or whose name is not a section of the file, keep their current
    // texts.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window != m_window && !window->objectName().isEmpty() && language.file().hasSection(window->objectName()))
            language.TranslateWindow(*window);
    // The side panel's search page follows the language (its sheet shows the new page).
    m_settings->SetSidebarURL(SidePanelPageForLanguage(path, m_folder, m_settings->VendorSidePage()));
}

}  // namespace ondrel
