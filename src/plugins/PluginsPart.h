#pragma once

#include "PluginBar.h"

#include "host/HostServices.h"
#include "common/WindowPart.h"
#include "host/ZTWebBrowser.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class QAction;
class QToolBar;

namespace ondrel {

// The plug-in bar in the main window, and the answers to the commands page scripts call on
// their external object: three open to every page, eight only to the page whose plug-in
// click is in progress, with that click's run identifier.
class PluginsPart : public QObject, public WindowPart, public ExternalCommandHandler {
    Q_OBJECT
public:
    // The plug-in directories: the program's own first, the user's last (winning on equal
    // folder names). Empty: the program's and the user's.
    explicit PluginsPart(QStringList directories = {});
    ~PluginsPart() override;

    // "Plug-ins" beside the program (or in its installed data folder), and the user's own
    // under $XDG_DATA_HOME/ondrel, created when absent.
    static QStringList DefaultDirectories();

    void OfferPageServices(PageServices &services) override;
    void Created(WindowContext &context) override;
    void LinksTimer(WindowContext &context) override;

    QVariant Invoke(TZTCustomWB *host, const QString &name, const QVariantList &args) override;

    TkrPluginBar *bar() const { return m_bar; }
    // The page the click in progress runs on, or none.
    TZTCustomWB *clickPage() const { return m_clickPage; }

private:
    void runPlugin(TPluginButton &button, std::function<void()> finished);
    QVariant privileged(int number, TZTCustomWB *host, const QVariantList &args);
    void openCommand(int number, TZTCustomWB *host, const QVariantList &args);
    void later(TZTCustomWB *host, std::function<void()> run);

    QStringList m_directories;
    WindowContext *m_context = nullptr;
    QPointer<QToolBar> m_band;
    QPointer<TkrPluginBar> m_bar;
    QPointer<QAction> m_toggle;
    QPointer<TZTCustomWB> m_clickPage;
    quint64 m_clickNumber = 0;
    bool m_openCommandShown = false;
};

// Whether a component plug-in's library loads as a command plug-in naming the class.
bool ComponentPluginAvailable(const TPluginInfo &info);

}  // namespace ondrel
