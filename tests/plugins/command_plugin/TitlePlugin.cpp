// A component plug-in for the tests: it names the page it ran on in the page's title.

#include "plugins/CommandPlugin.h"

#include <QObject>

class TitlePlugin : public QObject, public ondrel::CommandPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID OndrelCommandPlugin_iid FILE "title-plugin.json")
    Q_INTERFACES(ondrel::CommandPlugin)
public:
    void Execute(const ondrel::CommandPluginPage &page) override {
        QString address = page.address;
        address.remove(u'\'').remove(u'\\');
        page.runScript(QStringLiteral("document.title = 'component ran on %1 over %2';").arg(address).arg(page.window ? 1 : 0));
    }
};

#include "TitlePlugin.moc"
