#pragma once

#include "common/WindowPart.h"
#include "proxy/ProxyChoice.h"

#include <QMenu>
#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QWidget;

namespace ondrel {

class OptionsOpener;
class Questions;
class TFrmOptions;
struct OptionsPage;

// Proxy switching in the main window: the Tools menu's Proxy submenu (the fixed items and
// one item per proxy of the list), the restart that a change needs, and the options dialog's
// proxy page. The engine takes its proxy when it starts, so a choice other than the one in
// force is stored and asks to restart the program with its pages.
class ProxyPart : public QObject, public WindowPart {
    Q_OBJECT
public:
    // Starts the program again with these addresses once this one has ended.
    using Restarter = std::function<void(const QStringList &addresses)>;

    ProxyPart(ProxyInForce inForce, Questions &questions, QObject *parent = nullptr);
    // Who restarts; the default closes the window and starts the program's own executable.
    void setRestarter(Restarter restarter) { m_restarter = std::move(restarter); }
    // Opens the options dialog at the proxy page for "Manage Proxy Servers...".
    void setOptionsOpener(OptionsOpener *opener) { m_options = opener; }

    void Created(WindowContext &context) override;

    // The menu's rebuilding and checks, as when it opens.
    void UpdateMenu();
    void ChooseListProxy(const QString &address);
    void ChooseDirect();
    void ChooseSystem();
    // Closes the window and starts the program again with the addresses of its pages.
    void RestartWithPages();

    QMenu *menu() const { return m_menu; }
    const ProxyInForce &inForce() const { return m_inForce; }

    // The options dialog's proxy page over these settings.
    OptionsPage MakeOptionsPage(TFrmOptions &dialog, TkrSettings &settings);

private:
    QAction *addFixed(const char *name, std::function<void()> run);
    void rebuildList();
    void choose(ProxyType type, const QString &address);

    ProxyInForce m_inForce;
    Questions &m_questions;
    Restarter m_restarter;
    OptionsOpener *m_options = nullptr;
    WindowContext *m_context = nullptr;
    QPointer<QMenu> m_menu;
    QAction *m_direct = nullptr;
    QAction *m_system = nullptr;
    QList<QAction *> m_listItems;  // the proxies of the list, reused in order
    bool m_listBuilt = false;
};

}  // namespace ondrel
