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
    if (m_context) m_context->settings.setUpdateDownloadStarter(nullptr);
}

void UpdatePart::Created(WindowContext &context) {
    m_context = &context;
    context.settings.setUpdateDownloadStarter(this);
    auto *action = new QAction(&context.window);
    action->setObjectName(QStringLiteral("actHelp_Update"));
    ApplyBuiltInText(*action, QStringLiteral("FrmMain"));
    connect(action, &QAction::triggered, this, [settings = &context.settings] { settings->CheckForUpdate(true); });
    context.commands.Register(action);
    context.menus.Add(QStringLiteral("pmiHelp"), {MenuTable::kSeparator, action->objectName()},
                      MenuTable::After(QStringLiteral("actHelp_TellaFriend")));
}

TFrmAutoUpdate *UpdatePart::dialog() const { return m_dialog.data(); }

void UpdatePart::startUpdateDownload(const QString &checkAddress, bool forced) { m_downloads.Start(QUrl(checkAddress), forced); }

QString UpdatePart::PageToShow(const TUpdateInfo &info, bool forced) {
    if (info.newer) return info.whatsNewUrl.isEmpty() ? info.downloadUrl : info.whatsNewUrl;
    return forced ? info.noUpdateUrl : QString();
}

void UpdatePart::UpdateFound(const TUpdateInfo &info, bool forced) {
    m_last = info;
    if (!m_context) return;
    m_context->settings.UpdateCheckDone();
    const QString page = PageToShow(info, forced);
    if (page.isEmpty() || m_dialog) return;  // one dialog at a time
    TFrmAutoUpdate dialog(m_context->pages, m_context->settings.CurrentLanguage(), &m_context->window);
    m_dialog = &dialog;
    Q_EMIT dialogShown(&dialog);
    dialog.ShowPage(page);
    dialog.exec();
}

}  // namespace ondrel
