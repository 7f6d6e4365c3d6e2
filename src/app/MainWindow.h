#pragma once

#include <QByteArray>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "common/WindowPart.h"
#include "i18n/TkrTrans.h"

#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QSplitter;
class QTabWidget;
class QToolBar;

namespace ondrel {

class BandLayout;
class SidePanel;
class StatusBarPanels;
class TkrFindBar;
class EngineProfile;
class LiveWindow;
class PageArea;
class PageCommands;
class Questions;
class TkrSettings;

// The main window: the composition root that wires the settings, the pages and the window's
// bars together, and runs the window's life from creation to shutdown.
class TFrmMain : public QMainWindow, public TranslationExtras {
    Q_OBJECT
public:
    static constexpr const char *kClassName = "TFrmMain";
    static constexpr const char *kCoolBarName = "clbMain";

    // What the window is made with; the subsystems' shares come in as parts.
    struct Dependencies {
        TkrSettings &settings;
        Questions &questions;
        QString rawCommandLine = {};
        quint32 applicationHandle = 0;
        // The subsystems' shares in the window's life, called in this order.
        std::vector<WindowPart *> parts = {};
        // The engine profile of the pages; nothing: the process's default profile.
        EngineProfile *engine = nullptr;
    };

    explicit TFrmMain(const Dependencies &dependencies, QWidget *parent = nullptr);
    ~TFrmMain() override;

    quint32 handle() const { return m_handle; }
    bool Closing() const { return m_closing; }
    bool startUpDone() const { return m_startUpDone; }
    PageArea &pages() const { return *m_pages; }
    PageCommands &pageCommands() const { return *m_commands; }
    CommandRegistry &commands() { return m_registry; }
    QToolBar *band(const QString &name) const { return m_bands.value(name); }
    QAction *action(const QString &name) const;

    void DeferredStartUp();
    void OpenStartUpPages();
    void tmrInitLinksTimer();
    bool FormCloseQuery();
    void FormClose();
    void WriteRecoveryEntry();
    void ApplyTranslationExtras(const TkrTrans &trans) override;
    // The hand-over of a second start's command line; 1 when this window took it over.
    int ReceiveCommandLine(const QByteArray &commandLine);

    // The window's private messages, delivered as queued calls.
    void postRefreshFromActivePage();
    void postMemoryTrim();
    // Activates the next page (or the previous one), wrapping at the ends.
    void postSwitchPage(bool next);

Q_SIGNALS:
    void startUpPagesOpened();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void FormCreate();
    void createActions();
    void createMenus();
    void createFindBar();
    void createTabMenu();
    void createBands();
    void createSidePanel();
    void applyStoredLayout();
    void saveLayout();
    bool placementHeld() const;
    bool partsAgreeToClose();
    void buildMenus();
    QAction *addCommand(const char *name, std::function<void()> run);
    QMenu *addMenu(const char *name);
    // Texts made from other texts: band captions and hints taken from commands.
    void applyDerivedTexts();
    WindowContext &partContext();
    void connectPages();
    void focusPageAtStart();
    void showActiveTitle(const QString &title);
    // Whether a person has typed into the text box that has the input focus.
    bool typingInABox() const;
    void focusActivePage();
    bool startProgram(const QStringList &arguments);

    TkrSettings &m_settings;
    Questions &m_questions;
    QString m_rawCommandLine;
    quint32 m_applicationHandle;
    std::vector<WindowPart *> m_parts;
    std::unique_ptr<EngineProfile> m_ownEngine;
    EngineProfile &m_engine;
    CommandRegistry m_registry;
    MenuTable m_menuTable;
    std::unique_ptr<WindowContext> m_partContext;
    quint32 m_handle;
    std::unique_ptr<LiveWindow> m_alive;

    PageArea *m_pages = nullptr;
    PageCommands *m_commands = nullptr;
    StatusBarPanels *m_statusPanels = nullptr;
    TkrFindBar *m_findBar = nullptr;
    QSplitter *m_splitter = nullptr;
    SidePanel *m_sidePanel = nullptr;
    std::unique_ptr<BandLayout> m_bandLayout;
    QHash<QString, QToolBar *> m_bands;
    QMenuBar *m_menuBar = nullptr;
    QAction *m_statusBarCommand = nullptr;
    QAction *m_sidePanelCommand = nullptr;
    QAction *m_lockBandsCommand = nullptr;
    QTimer m_initLinksTimer;
    // Gives the memory of closed pages back to the system once the engine has let it go.
    static constexpr int kTrimAfterCloseMs = 1500;
    static constexpr int kLateTrimAfterCloseMs = 10000;
    QTimer m_trimAfterClose;
    int m_trimsAfterClose = 0;
    bool m_closing = false;
    bool m_closed = false;
    bool m_deferredDone = false;
    bool m_startUpDone = false;
    bool m_addressPending = false;
    bool m_startFocusDone = false;
};

}  // namespace ondrel
