#pragma once

#include <QString>
#include <QtPlugin>

#include <functional>

namespace ondrel {

// The page a component plug-in's command runs on.
struct CommandPluginPage {
    QString address;
    QString title;
    quintptr window = 0;  // the main window's native id, 0 where the platform has none
    // Runs script text in the page's own window.
    std::function<void(const QString &script)> runScript;
};

// What a component plug-in (a Qt plugin in its plug-in's folder) implements. Its metadata
// names its class: {"ClassId": "{...}"}, matching the description's class identifier.
class CommandPlugin {
public:
    virtual ~CommandPlugin() = default;
    virtual void Execute(const CommandPluginPage &page) = 0;
};

}  // namespace ondrel

#define OndrelCommandPlugin_iid "org.ondrel.CommandPlugin/1"
Q_DECLARE_INTERFACE(ondrel::CommandPlugin, OndrelCommandPlugin_iid)
