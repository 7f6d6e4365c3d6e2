#pragma once

#include "common/WindowPart.h"
#include "downloads/DownloadsWindow.h"
#include "host/Downloads.h"

#include <QObject>
#include <QPointer>

class QLabel;

namespace ondrel {

class DownloadList;

// The downloads in the main window: the handler's settings and save question, the list window
// (command "actTools_Downloads"), and the status bar's figure of the running downloads.
class DownloadsWindowPart : public QObject, public WindowPart {
    Q_OBJECT
public:
    // Without a chooser, a save dialog asks where to save.
    DownloadsWindowPart(DownloadHandler &handler, DownloadList &list, DownloadHandler::SaveChooser chooser = {},
                        QObject *parent = nullptr);
    ~DownloadsWindowPart() override;

    void Created(WindowContext &context) override;
    // While a download runs (or waits paused), the window asks before it closes.
    QString CloseQuestion() const override;
    void Close(WindowContext &context) override;

    DownloadsWindow *window() const { return m_window; }
    void ShowWindow();
    // The save dialog: it starts in the folder the last download was saved in, else in the
    // download folder of the suggested path; the chosen path, or empty when none was chosen.
    QString AskSavePath(const QString &suggestedPath);

private:
    void applySettings(TkrSettings &settings);
    void updateStatus();

    DownloadHandler &m_handler;
    DownloadList &m_list;
    DownloadHandler::SaveChooser m_chooser;
    QPointer<QWidget> m_parent;
    QPointer<DownloadsWindow> m_window;
    QPointer<QLabel> m_status;
    QString m_lastFolder;  // where the person saved the last download
};

}  // namespace ondrel
