#include "DownloadsWindowPart.h"

#include "DownloadList.h"
#include "DownloadsWindow.h"
#include "common/CommandRegistry.h"
#include "i18n/Messages.h"
#include "settings/TkrSettings.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace ondrel {

DownloadsWindowPart::DownloadsWindowPart(DownloadHandler &handler, DownloadList &list, DownloadHandler::SaveChooser chooser,
                                         QObject *parent)
    : QObject(parent), m_handler(handler), m_list(list), m_chooser(std::move(chooser)) {}

DownloadsWindowPart::~DownloadsWindowPart() { delete m_window; }

void DownloadsWindowPart::Created(WindowContext &context) {
    m_parent = &context.window;
    applySettings(context.settings);
    TkrSettings *settings = &context.settings;
    connect(settings, &TkrSettings::settingChanged, this, [this, settings](const QString &, const QString &name) {
        if (name.startsWith(QLatin1String("Download"))) applySettings(*settings);
    });
    if (m_chooser) m_handler.setChooser(m_chooser);
    else
        m_handler.setChooser([this](const QString &suggested) {
            return QFileDialog::getSaveFileName(m_parent, Msg("CKR_DownloadSaveAs"), suggested);
        });
    connect(&m_handler, &DownloadHandler::started, this, [this](DownloadJob *job) {
        m_list.add(job);
        ShowWindow();
    });

    m_status = new QLabel(&context.window);
    m_status->setObjectName(QStringLiteral("DownloadsStatus"));
    context.window.statusBar()->addPermanentWidget(m_status);
    connect(&m_list, &DownloadList::runningChanged, this, &DownloadsWindowPart::updateStatus);
    updateStatus();

    auto *action = new QAction(Msg("CKR_DownloadsTitle"), &context.window);
    action->setObjectName(QStringLiteral("actTools_Downloads"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Y));
    connect(action, &QAction::triggered, this, &DownloadsWindowPart::ShowWindow);
    context.window.addAction(action);
    context.commands.Register(action);
}

void DownloadsWindowPart::Close(WindowContext &) {
    // The close question agreed to end the running downloads; their temporary files go with them.
    m_list.cancelAll();
    if (m_window) m_window->close();
    m_handler.setChooser({});  // the window's dialog goes with the window
}

void DownloadsWindowPart::applySettings(TkrSettings &settings) {
    m_handler.setAskWhere(settings.DownloadAskWhere());
    m_handler.setFolder(settings.DownloadFolder());
}

void DownloadsWindowPart::ShowWindow() {
    if (!m_window) m_window = new DownloadsWindow(m_list);
    m_window->show();
    m_window->raise();
}

void DownloadsWindowPart::updateStatus() {
    if (!m_status) return;
    const QString text = m_list.statusText();
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
}

}  // namespace ondrel
