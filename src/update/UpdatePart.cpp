/*
 * Connects the update checks to the window. Created keeps the settings, window and page area,
 * registers this object as the settings' download starter and adds the Help menu's command.
 * startUpdateDownload hands the address to m_downloads, whose results come back through
 * UpdateFound. Close and the destructor remove the starter again.
 */
#include "UpdatePart.h"

#include "AutoUpdateDialog.h"
#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "i18n/TkrTrans.h"
#include "pages/PageArea.h"

#include <QAction>
#include <QMainWindow>

namespace ondrel {

UpdatePart::UpdatePart() : m_downloads([this](const TUpdateInfo &info, bool forced) { UpdateFound(info, forced); }) {}

UpdatePart::~UpdatePart() {
    if (m_settings) m_settings->setUpdateDownloadStarter(nullptr);
}

void UpdatePart::Created(WindowContext &context) {
    m_settings = &context.settings;
    m_window = &context.window;
    m_pages = &context.pages;
    context.settings.setUpdateDownloadStarter(this);
    auto *action = new QAction(&context.window);
    action->setObjectName(QStringLiteral("actHelp_Update"));
    ApplyBuiltInText(*action, QStringLiteral("FrmMain"));
    // The menu command always asks for a forced check.
    connect(action, &QAction::triggered, this, [settings = &context.settings] { settings->CheckForUpdate(true); });
    context.commands.Register(action);
    // Placed after actHelp_TellaFriend, behind a separator.
    context.menus.Add(QStringLiteral("pmiHelp"), {MenuTable::kSeparator, action->objectName()},
                      MenuTable::After(QStringLiteral("actHelp_TellaFriend")));
}

TFrmAutoUpdate *UpdatePart::dialog() const { return m_dialog.data(); }

void UpdatePart::Close(WindowContext &context) {
    // A check that ends after the window closed shows nothing and counts nothing.
    context.settings.setUpdateDownloadStarter(nullptr);
    m_settings = nullptr;
    m_window = nullptr;
}

void UpdatePart::startUpdateDownload(const QString &checkAddress, bool forced) { m_downloads.Start(QUrl(checkAddress), forced); }

QString UpdatePart::PageToShow(const TUpdateInfo &info, bool forced) {
    // A newer version shows the what's-new page for both kinds of check; when it has no what's-new
    // address, no dialog appears.
    if (info.newer) return info.whatsNewUrl;
    return forced ? info.noUpdateUrl : QString();
}

void UpdatePart::UpdateFound(const TUpdateInfo &info, bool forced) {
    // Kept even when the window is gone, since it is stored before the checks below.
    m_last = info;
    if (!m_window || !m_pages || !m_settings) return;
    m_settings->UpdateCheckDone();
    const QString page = PageToShow(info, forced);
    if (page.isEmpty() || m_dialog) return;  // one dialog at a time
    // Modal to the window without a loop of its own; it goes when it closes, or with the window.
    auto *dialog = new TFrmAutoUpdate(*m_pages, m_settings->CurrentLanguage(), m_window);
    // Deleted when it closes, which clears m_dialog, so the next result may show a dialog again.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog = dialog;
    Q_EMIT dialogShown(dialog);
    dialog->ShowPage(page);
    dialog->open();
}

}  // namespace ondrel
