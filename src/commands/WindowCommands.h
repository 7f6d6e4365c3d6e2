#pragma once

#include "common/WindowPart.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QLineEdit;
class QMenu;
class QPrinter;
class QWidget;

namespace ondrel {

class HtmlEditing;
class PageSending;
class TkrWebBrowser;

// The main window's commands on the active page and on the window itself: printing, the
// clipboard, working offline, the tool bar toggles, the side panel key, the tab's first page,
// editing the page's HTML, sending the page and mail and news. Each command does nothing
// without a page; the window's menus show them.
class WindowCommandsPart : public QObject, public WindowPart {
    Q_OBJECT
public:
    // Chooses the printer for a print: shows the print dialog over the page by default; false
    // cancels. Tests answer it themselves.
    using PrinterChooser = std::function<bool(QPrinter &printer, QWidget *parent)>;

    WindowCommandsPart();
    ~WindowCommandsPart() override;

    void Created(WindowContext &context) override;

    void setPrinterChooser(PrinterChooser chooser) { m_choosePrinter = std::move(chooser); }

    // The text field of the window that has the input focus (the address box, the search box,
    // a side panel's search field), or null when the focus is elsewhere (the page).
    static QLineEdit *FocusedTextField(const QWidget *window);

    HtmlEditing *htmlEditing() const { return m_editing.get(); }
    PageSending *pageSending() const { return m_sending.get(); }

private:
    enum class ClipboardCommand { Cut, Copy, Paste, SelectAll };

    QAction *add(const char *name, const QKeySequence &shortcut, std::function<void()> run);
    void createPrinting();
    void createClipboard();
    void createOffline();
    void createToolBarToggles();
    void createPageCommands();
    void createMenuEntries();
    void createKeys();
    void runClipboard(ClipboardCommand command);
    void updateEditMenu();
    void print();
    // The page setup kept from an earlier run, once, before the first print, preview or setup.
    void restorePageSetup();
    // Runs a page's printer dialog with the stored page setup, and stores what it chose.
    void withPageSetup(void (TkrWebBrowser::*dialog)());

    WindowContext *m_context = nullptr;
    PrinterChooser m_choosePrinter;
    std::unique_ptr<HtmlEditing> m_editing;
    std::unique_ptr<PageSending> m_sending;
    QAction *m_offline = nullptr;
    bool m_pageSetupRestored = false;
    // A print runs the event loop until the engine is done; meanwhile the printer's commands
    // (print, preview, page setup) do nothing, so that none changes the printer in use.
    bool m_printing = false;
};

}  // namespace ondrel
