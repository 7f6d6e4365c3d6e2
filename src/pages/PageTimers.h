#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace ondrel {

class CommandRegistry;
class PageArea;
class TkrSettings;

// The two timed behaviours on pages: the automatic-refresh period of the active page (its
// sub-menu with check marks, a custom period, applying it to all pages) and the slide show
// that steps the active tab through the pages.
class PageTimers : public QObject {
    Q_OBJECT
public:
    // Asks for a period in whole seconds, proposing one; nothing when cancelled.
    using AskSeconds = std::function<std::optional<QString>(const QString &proposal)>;

    PageTimers(PageArea &pages, TkrSettings &settings, CommandRegistry &registry, QWidget *window, AskSeconds ask = {});

    QMenu *autoRefreshMenu() const { return m_menu; }
    // Sets the entries' check marks and the custom entry's caption from the active page's period.
    void UpdateCheckMarks();
    void SetActivePeriod(int milliseconds);
    void AskCustomPeriod();
    void ApplyToAllPages();

    void ToggleSlideShow();
    bool slideShowRunning() const { return m_slideShow.isActive(); }
    // One step of the slide show by the mode in the settings.
    void SlideShowTick();

private:
    QAction *add(const char *name, std::function<void()> run);
    int activePeriod() const;

    PageArea &m_pages;
    TkrSettings &m_settings;
    CommandRegistry &m_registry;
    QWidget *m_window;
    AskSeconds m_ask;
    QMenu *m_menu = nullptr;
    QAction *m_disable = nullptr;
    QAction *m_custom = nullptr;
    QList<std::pair<int, QAction *>> m_periodChoices;  // the menu's fixed periods in milliseconds
    QString m_customSuffix;                            // the period shown after the custom entry's caption
    QTimer m_slideShow;
};

}  // namespace ondrel
