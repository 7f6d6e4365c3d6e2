#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;

namespace ondrel {

class TkrSettings;

// Appends one radio item per language file of the folder to the menu: caption the language's
// display name, hint (status tip) the file's full path; a click runs onClick with that path.
// With no file and an empty menu, one disabled "( Empty )" item. Returns whether a language
// item was added.
bool BuildLanguageMenu(const QString &folder, QMenu &menu, const std::function<void(const QString &)> &onClick);

// The name of the disabled item of an empty language menu.
inline constexpr const char *kEmptyItemName = "actLanguages_Empty";

// The path a language item stands for.
QString LanguageItemPath(const QAction &item);

// The languages menu of the main window: built the first time it opens (the languages, a
// separator and the command that opens the folder), and each time the language in effect ticked.
class LanguagesMenu : public QObject {
    Q_OBJECT
public:
    LanguagesMenu(QMenu &menu, TkrSettings &settings, QString folder, QAction &customize,
                  std::function<void(const QString &)> switchLanguage);

    // Builds the menu when needed and ticks the language in effect.
    void Update();

private:
    QMenu &m_menu;
    TkrSettings &m_settings;
    QString m_folder;
    QAction &m_customize;
    std::function<void(const QString &)> m_switch;
    bool m_built = false;
};

}  // namespace ondrel
