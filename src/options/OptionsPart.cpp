/*
 * Wires the options dialog and the tool bar customization dialog into the main window. Created
 * must run first: it keeps the window's settings, command registry, window and bar lookup,
 * registers three actions under their object names and places them in the Tools, View and cool bar
 * menus. Each action runs a modal dialog built on the kept settings, emits a signal with it before
 * exec and deletes it afterwards. The QPointer members make each show method return at once while
 * its dialog exists.
 */
#include "OptionsPart.h"

#include "CustomizeToolBarDialog.h"
#include "OptionsDialog.h"
#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "i18n/TkrTrans.h"

#include <QAction>
#include <QMainWindow>
#include <QToolBar>

namespace ondrel {

OptionsPart::OptionsPart(QObject *parent) : QObject(parent) {}

void OptionsPart::Created(WindowContext &context) {
    m_settings = &context.settings;
    m_commands = &context.commands;
    m_window = &context.window;
    // The window owns each action, and the object name is the command's identifier that the menu
    // entries below refer to.
    auto *options = new QAction(&context.window);
    options->setObjectName(QStringLiteral("actOptions_MyOptions"));
    ApplyBuiltInText(*options, QStringLiteral("FrmMain"));
    connect(options, &QAction::triggered, this, [this] { ShowOptions(QString()); });
    context.commands.Register(options);
    // The system's Internet options have no counterpart here: the program's own options stand in.
    auto *internetOptions = new QAction(&context.window);
    internetOptions->setObjectName(QStringLiteral("actOptions_InternetOptions"));
    ApplyBuiltInText(*internetOptions, QStringLiteral("FrmMain"));
    connect(internetOptions, &QAction::triggered, this, [this] { ShowOptions(QStringLiteral("tvNode_General")); });
    context.commands.Register(internetOptions);
    // The Tools menu gets a separator, then the two option commands, in that order.
    context.menus.Add(QStringLiteral("pmiTools"), {MenuTable::kSeparator, internetOptions->objectName(), options->objectName()});

    m_band = context.band;
    auto *customize = new QAction(&context.window);
    customize->setObjectName(QStringLiteral("actView_ToolBar_Customize"));
    ApplyBuiltInText(*customize, QStringLiteral("FrmMain"));
    connect(customize, &QAction::triggered, this, &OptionsPart::ShowCustomizeToolBar);
    context.commands.Register(customize);
    context.menus.Add(QStringLiteral("pmiView"), {customize->objectName()},
                      MenuTable::After(QStringLiteral("actView_LockToolBars")));
    context.menus.Add(QStringLiteral("pmCoolBar"), {MenuTable::kSeparator, customize->objectName()});
}

void OptionsPart::ShowCustomizeToolBar() {
    // Returns while a customization dialog is still open, or before Created has stored the
    // settings and the bar lookup.
    if (m_customize || !m_settings || !m_band) return;
    auto *dialog = new TFrmCustomizeToolBar(*m_settings, m_window);
    m_customize = dialog;
    for (const char *name : {"tlbStandardBtn", "tlbMainMenu", "tlbPlugins"})
        if (QToolBar *bar = m_band(QLatin1String(name))) dialog->AddBar(bar, bar->windowTitle());
    Q_EMIT customizeShown(dialog);
    dialog->exec();
    // data() is null if the dialog was destroyed during exec, and deleting null does nothing.
    delete m_customize.data();
}

TFrmOptions *OptionsPart::OpenDialog() const { return m_dialog.data(); }

void OptionsPart::ShowOptions(const QString &pageIdentifier) {
    // m_dialog stays set until the delete below, so a second trigger during the modal run does
    // nothing.
    if (m_dialog || !m_settings) return;
    OptionsServices services;
    services.showFilterLists = m_showFilterLists;
    services.extraPages = m_extraPages;
    services.leaveFullScreen = [this] {
        // The window leaves full-screen mode before the settings change under it.
        if (!m_commands->Contains(QStringLiteral("actView_FullScreen"))) return;
        QAction *fullScreen = m_commands->Find(QStringLiteral("actView_FullScreen"));
        // Only a checkable, checked full-screen command is triggered, which unchecks it.
        if (fullScreen->isCheckable() && fullScreen->isChecked()) fullScreen->trigger();
    };
    auto *dialog = new TFrmOptions(*m_settings, std::move(services), m_window);
    m_dialog = dialog;
    dialog->SelectPage(pageIdentifier);  // an unknown identifier leaves the first page
    Q_EMIT dialogShown(dialog);
    dialog->exec();
    // Freed at once, so that the next opening starts from the stored settings.
    delete m_dialog.data();
}

}  // namespace ondrel
