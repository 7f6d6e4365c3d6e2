#include "OptionsPart.h"

#include "OptionsDialog.h"
#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "i18n/TkrTrans.h"

#include <QAction>
#include <QMainWindow>

namespace ondrel {

OptionsPart::OptionsPart(QObject *parent) : QObject(parent) {}

void OptionsPart::Created(WindowContext &context) {
    m_settings = &context.settings;
    m_commands = &context.commands;
    m_window = &context.window;
    auto *options = new QAction(&context.window);
    options->setObjectName(QStringLiteral("actOptions_MyOptions"));
    ApplyBuiltInText(*options, QStringLiteral("FrmMain"));
    connect(options, &QAction::triggered, this, [this] { ShowOptions(QString()); });
    context.commands.Register(options);
    context.menus.Add(QStringLiteral("pmiTools"), {MenuTable::kSeparator, options->objectName()});
}

void OptionsPart::ShowOptions(const QString &pageIdentifier) {
    if (m_dialog || !m_settings) return;
    OptionsServices services;
    services.showFilterLists = m_showFilterLists;
    services.leaveFullScreen = [this] {
        // The window leaves full-screen mode before the settings change under it.
        if (!m_commands->Contains(QStringLiteral("actView_FullScreen"))) return;
        QAction *fullScreen = m_commands->Find(QStringLiteral("actView_FullScreen"));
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
