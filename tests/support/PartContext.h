#pragma once

#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "common/WindowPart.h"
#include "pages/PageArea.h"

#include <QHash>
#include <QMainWindow>
#include <QToolBar>

#include <memory>

namespace ondrel::test {

// What the main window gives a window part, for a part tested alone: the test's settings and
// page area, a command registry and a menu table of its own, and the test's window or one of
// its own.
class PartContext {
public:
    PartContext(TkrSettings &settings, PageArea &pages, QMainWindow *window = nullptr)
        : m_window(window ? window : (m_ownWindow = std::make_unique<QMainWindow>()).get()),
          m_context{.window = *m_window,
                    .settings = settings,
                    .pages = pages,
                    .opener = pages,
                    .commands = m_commands,
                    .menus = m_menus,
                    .band = [this](const QString &name) { return m_bands.value(name); },
                    .menu = [this](const QString &name) { return m_menus.SubMenu(name); }} {}

    // Adds a band of that name to the window, for parts that put their buttons on one.
    QToolBar *addBand(const QString &name) {
        auto *band = new QToolBar;
        band->setObjectName(name);
        m_window->addToolBar(band);
        m_bands.insert(name, band);
        return band;
    }

    WindowContext &context() { return m_context; }
    CommandRegistry &commands() { return m_commands; }
    MenuTable &menus() { return m_menus; }

private:
    std::unique_ptr<QMainWindow> m_ownWindow;
    QMainWindow *m_window;
    CommandRegistry m_commands;
    MenuTable m_menus;
    QHash<QString, QToolBar *> m_bands;
    WindowContext m_context;
};

}  // namespace ondrel::test
