#pragma once

#include <QWidget>

class QAction;
class QMenu;

namespace ondrel {

class PageArea;
class TkrLocalWB;
class TkrSettings;

// The side panel's search page: a page of the program's own (one per language, or the
// vendor's side page) whose scripts always run and whose new windows open as pages.
class TkrSideSearch : public QWidget {
    Q_OBJECT
public:
    // languageFolder: the "Languages" folder beside the program.
    TkrSideSearch(TkrSettings &settings, PageArea &pages, QString languageFolder, QWidget *parent = nullptr);

    TkrLocalWB *browser() const { return m_browser; }
    QMenu *pagesMenu() const { return m_menu; }
    QList<QAction *> commands() const;

    // Shows the stored page when the panel shows no document yet.
    void ShowIfEmpty();
    // Shows the stored page again and takes the keyboard focus.
    void Refresh();
    // The page of the current language; stored as the side page.
    QString LanguagePage();
    // The address a stored side page stands for (an empty or unusable one: the language's page).
    QString PageToShow();

private:
    void buildMenu();
    void show(const QString &page);
    // The language file that names an .htm file as its search page, and its display name.
    QString captionFor(const QString &htmFile) const;

    TkrSettings &m_settings;
    PageArea &m_pages;
    QString m_folder;
    TkrLocalWB *m_browser;
    QMenu *m_menu;
    QAction *m_default;
    QAction *m_customize;
    QAction *m_refresh;
};

}  // namespace ondrel
