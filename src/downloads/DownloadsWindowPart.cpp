/*
 * Ties the download handler and list to one main window. Created applies the Download settings and
 * follows later changes to them, installs the save chooser, and shows the list window whenever a
 * download starts. It also adds a status-bar label for running downloads and registers a command
 * with two shortcuts under Tools. The list window is made without a parent on first show and is
 * deleted by the destructor. Close cancels every download, closes the window and drops the
 * chooser.
 */
#include "DownloadsWindowPart.h"

#include "DownloadList.h"
#include "DownloadsWindow.h"
#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "i18n/Messages.h"
#include "settings/TkrSettings.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace ondrel {

DownloadsWindowPart::DownloadsWindowPart(DownloadHandler &handler, DownloadList &list, DownloadHandler::SaveChooser chooser,
                                         QObject *parent)
    : QObject(parent), m_handler(handler), m_list(list), m_chooser(std::move(chooser)) {}

// The window has no parent, so nothing else deletes it; the QPointer is null if the window is
// already gone.
DownloadsWindowPart::~DownloadsWindowPart() { delete m_window; }

void DownloadsWindowPart::Created(WindowContext &context) {
    m_parent = &context.window;
    applySettings(context.settings);
    TkrSettings *settings = &context.settings;
    connect(settings, &TkrSettings::settingChanged, this, [this, settings](const QString &, const QString &name) {
        // Only settings whose name starts with "Download" apply the settings again.
        if (name.startsWith(QLatin1String("Download"))) applySettings(*settings);
    });
    // A chooser given to the constructor takes precedence; otherwise the dialog below asks, using
    // this part's remembered folder.
    if (m_chooser) m_handler.setChooser(m_chooser);
    else m_handler.setChooser([this](const QString &suggested) { return AskSavePath(suggested); });
    connect(&m_handler, &DownloadHandler::started, this, [this](DownloadJob *job) {
        m_list.add(job);
        // Each new download brings the window to the front.
        ShowWindow();
    });

    m_status = new QLabel(&context.window);
    m_status->setObjectName(QStringLiteral("DownloadsStatus"));
    context.window.statusBar()->addPermanentWidget(m_status);
    connect(&m_list, &DownloadList::runningChanged, this, &DownloadsWindowPart::updateStatus);
    // The label's text follows runningChanged; before this point updateStatus does nothing because
    // m_status is null.
    updateStatus();

    auto *action = new QAction(Msg("CKR_DownloadsTitle"), &context.window);
    action->setObjectName(QStringLiteral("actTools_Downloads"));
    action->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_J), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Y)});
    connect(action, &QAction::triggered, this, &DownloadsWindowPart::ShowWindow);
    context.window.addAction(action);
    context.commands.Register(action);
    // Appended to the Tools menu after a separator.
    context.menus.Add(QStringLiteral("pmiTools"), {MenuTable::kSeparator, action->objectName()});
}

QString DownloadsWindowPart::CloseQuestion() const {
    // An empty string means the window closes without asking.
    return m_list.runningCount() > 0 ? Msg("CKR_CancelDownloadMsg") : QString();
}

void DownloadsWindowPart::Close(WindowContext &) {
    // The close question agreed to end the running downloads; their temporary files go with them.
    m_list.cancelAll();
    if (m_window) m_window->close();
    // The default chooser captures this part, so clearing it keeps the handler from opening a
    // dialog after the window closes.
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
    m_window->activateWindow();
}

QString DownloadsWindowPart::AskSavePath(const QString &suggestedPath) {
    const QFileInfo suggested(suggestedPath);
    QString folder = m_lastFolder;
    // For example, at the first download m_lastFolder is empty, so "/home/u/Downloads/a.zip"
    // starts the dialog in "/home/u/Downloads", which is created first if it is missing.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        // A folder that does not exist would make the dialog start in the one another dialog used last.
        folder = suggested.absolutePath();
        QDir().mkpath(folder);
    }
    QFileDialog dialog(m_parent, Msg("CKR_DownloadSaveAs"), folder);
    dialog.setObjectName(QStringLiteral("DownloadSaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(suggested.fileName());
    // Cancelling, or accepting with no file selected, gives an empty path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    const QString chosen = dialog.selectedFiles().constFirst();
    // The next dialog starts in the folder of this choice.
    m_lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

void DownloadsWindowPart::updateStatus() {
    // Null before Created has run.
    if (!m_status) return;
    const QString text = m_list.statusText();
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
}

}  // namespace ondrel
