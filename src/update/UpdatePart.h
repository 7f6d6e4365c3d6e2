#pragma once

#include "UpdateDownload.h"
#include "common/WindowPart.h"
#include "settings/TkrSettings.h"

#include <QMainWindow>
#include <QObject>
#include <QPointer>

namespace ondrel {

class PageArea;
class TFrmAutoUpdate;

// The update check in the main window: the Help menu's "Check for Update" (a forced check) and
// the scheduled check at start both reach the settings' CheckForUpdate, which decides and
// starts the download here. A result counts the check as done and shows the update dialog: for
// a forced check always, for a scheduled one only when a newer version exists.
class UpdatePart : public QObject, public WindowPart, public UpdateDownloadStarter {
    Q_OBJECT
public:
    UpdatePart();
    ~UpdatePart() override;

    void Created(WindowContext &context) override;
    void Close(WindowContext &context) override;
    void startUpdateDownload(const QString &checkAddress, bool forced) override;

    // The result of a check, on the window's thread.
    void UpdateFound(const TUpdateInfo &info, bool forced);
    // The page the dialog shows for a result; empty when it shows none.
    static QString PageToShow(const TUpdateInfo &info, bool forced);

    UpdateDownloads &downloads() { return m_downloads; }
    TFrmAutoUpdate *dialog() const;
    const TUpdateInfo &lastResult() const { return m_last; }

Q_SIGNALS:
    // The dialog is made; it loads its page and shows once this returns.
    void dialogShown(TFrmAutoUpdate *dialog);

private:
    // The window's context goes with the window: what the results need is kept apart.
    TkrSettings *m_settings = nullptr;
    QPointer<QMainWindow> m_window;
    QPointer<PageArea> m_pages;
    UpdateDownloads m_downloads;
    TUpdateInfo m_last;
    QPointer<TFrmAutoUpdate> m_dialog;
};

}  // namespace ondrel
