#pragma once

#include "common/OptionsOpener.h"
#include "common/WindowPart.h"
#include "options/OptionsDialog.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QToolBar;
class QWidget;

namespace ondrel {

class CommandRegistry;
class TFrmCustomizeToolBar;
class TFrmOptions;
class TkrSettings;

// The options dialog in the main window: the command "Advanced Options..." and the opening of
// the dialog at a page for the commands of other parts. At most one dialog exists.
class OptionsPart : public QObject, public WindowPart, public OptionsOpener {
    Q_OBJECT
public:
    explicit OptionsPart(QObject *parent = nullptr);

    // Shows the imported filter lists from the content filter's page.
    void setFilterListsShower(std::function<void(QWidget *)> show) { m_showFilterLists = std::move(show); }

    // A page of another part, shown in every dialog opened from now on.
    void AddPage(OptionsPageMaker maker) { m_extraPages.append(std::move(maker)); }

    void Created(WindowContext &context) override;
    void ShowOptions(const QString &pageIdentifier) override;
    // The dialog while it is open; null otherwise.
    TFrmOptions *OpenDialog() const;
    // The tool bar customization over the window's button bars.
    void ShowCustomizeToolBar();

Q_SIGNALS:
    // The dialog was made and is about to be shown (tests and scripts look at it here).
    void dialogShown(TFrmOptions *dialog);
    void customizeShown(TFrmCustomizeToolBar *dialog);

private:
    TkrSettings *m_settings = nullptr;
    CommandRegistry *m_commands = nullptr;
    QWidget *m_window = nullptr;
    QPointer<TFrmOptions> m_dialog;
    QPointer<TFrmCustomizeToolBar> m_customize;
    std::function<QToolBar *(const QString &)> m_band;
    std::function<void(QWidget *)> m_showFilterLists;
    QList<OptionsPageMaker> m_extraPages;
};

}  // namespace ondrel
