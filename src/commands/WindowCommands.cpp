/*
 * Adds the main window's commands for printing, the clipboard, working offline, showing tool bars,
 * sending and editing the page, and mail and news. It then places them in the menu table and the
 * standard band, and gives some commands of other parts extra keys. Created has to run before
 * anything else, because it stores the window context that every method reads and creates the
 * editing and sending helpers. Its steps register the commands first, so the menu entries and keys
 * made afterwards can find them by name. Commands of other parts are reached only through
 * existing, because they may be absent.
 */
#include "WindowCommands.h"

#include "commands/HtmlEditing.h"
#include "commands/PageSending.h"
#include "commands/PageSetupStore.h"
#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "favorites/ShellFolder.h"
#include "host/ZTWebBrowser.h"
#include "i18n/TkrTrans.h"
#include "nav/ConnectionState.h"
#include "pages/PageArea.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QToolBar>
#include <QToolButton>

namespace ondrel {

namespace {

const QString kTextSection = QStringLiteral("FrmMain");

// The default printer chooser that print calls: a modal print dialog, true only when the person
// accepts it.
bool showPrintDialog(QPrinter &printer, QWidget *parent) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// The command of another part, when that part is in the window.
QAction *existing(const CommandRegistry &commands, const char *name) {
    // Find is asked only for a name the registry holds. A part missing from the window therefore
    // gives null, and every caller skips a null command.
    return commands.Contains(QLatin1String(name)) ? commands.Find(QLatin1String(name)) : nullptr;
}

// Adds keys after the command's own, which stays the one its menu entry shows.
void addKeys(QAction *command, std::initializer_list<QKeySequence> keys) {
    // The command's own first shortcut stays first, so its menu entry still shows it, and a key
    // already present is not added twice. For example, the undo-close command keeps its own key
    // and gets Ctrl+Shift+T after it.
    if (!command) return;
    QList<QKeySequence> shortcuts = command->shortcuts();
    for (const QKeySequence &key : keys)
        if (!shortcuts.contains(key)) shortcuts << key;
    command->setShortcuts(shortcuts);
}

}  // namespace

WindowCommandsPart::WindowCommandsPart() : m_choosePrinter(showPrintDialog) {}

WindowCommandsPart::~WindowCommandsPart() = default;

QLineEdit *WindowCommandsPart::FocusedTextField(const QWidget *window) {
    QWidget *focus = QApplication::focusWidget();
    // Only a focused widget inside this window counts; focus in any other window gives null.
    if (!focus || !window || !window->isAncestorOf(focus)) return nullptr;
    if (auto *edit = qobject_cast<QLineEdit *>(focus)) return edit;
    // An editable combo box counts through its line edit, while a non-editable one does not count.
    if (auto *box = qobject_cast<QComboBox *>(focus); box && box->isEditable()) return box->lineEdit();
    return nullptr;
}

QAction *WindowCommandsPart::add(const char *name, const QKeySequence &shortcut, std::function<void()> run) {
    // The window owns the action. Its text is read from the built-in section by its name, and an
    // empty shortcut leaves it with no key.
    auto *action = new QAction(&m_context->window);
    action->setObjectName(QLatin1String(name));
    ApplyBuiltInText(*action, kTextSection);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, std::move(run));
    // It is registered under its object name, which Find and the menu table use later.
    m_context->commands.Register(action);
    return action;
}

void WindowCommandsPart::Created(WindowContext &context) {
    m_context = &context;
    // m_context is set first because add, used by every create step, reads it.
    m_editing = std::make_unique<HtmlEditing>(context.pages, &context.window);
    m_sending = std::make_unique<PageSending>(context.pages, nullptr);
    createPrinting();
    createClipboard();
    createOffline();
    createToolBarToggles();
    createPageCommands();
    createMenuEntries();
    createKeys();
}

// ---- printing ----

void WindowCommandsPart::createPrinting() {
    add("actFile_Print", QKeySequence(Qt::CTRL | Qt::Key_P), [this] { print(); });
    // The preview and the page setup have their own page setup: what they chose is kept as well.
    add("actFile_PrintPreview", QKeySequence(), [this] { withPageSetup(&TkrWebBrowser::PrintPreview); });
    add("actFile_PageSetup", QKeySequence(), [this] { withPageSetup(&TkrWebBrowser::PageSetup); });
}

void WindowCommandsPart::withPageSetup(void (TkrWebBrowser::*dialog)()) {
    TkrWebBrowser *browser = m_context->pages.ActivePageBrowser();
    // m_printing stops a second dialog while one is open, since the dialog runs its own event loop
    // in which this command can fire again. The rollback clears the flag on every return.
    if (!browser || m_printing) return;
    const QScopedValueRollback<bool> printing(m_printing, true);
    restorePageSetup();
    (browser->*dialog)();
    // The program printer's setup is stored after the dialog closes, whatever the person chose in
    // it.
    StorePageSetup(m_context->settings, *TkrWebBrowser::ProgramPrinter());
}

void WindowCommandsPart::restorePageSetup() {
    // The stored setup is applied only the first time. Later runs keep whatever the person has
    // changed in the printer since then.
    if (m_pageSetupRestored) return;
    m_pageSetupRestored = true;
    RestorePageSetup(m_context->settings, *TkrWebBrowser::ProgramPrinter());
}

void WindowCommandsPart::print() {
    TkrWebBrowser *browser = m_context->pages.ActivePageBrowser();
    if (!browser || !browser->HasDocument() || m_printing) return;
    QPrinter *printer = browser->PagePrinter();
    if (!printer) return;
    const QScopedValueRollback<bool> printing(m_printing, true);
    restorePageSetup();
    // A print into a file is offered under the page's title, beside the last file printed.
    if (printer->outputFormat() == QPrinter::PdfFormat) {
        const QString last = printer->outputFileName();
        const QString folder =
            !last.isEmpty() && QFileInfo(last).absoluteDir().exists() ? QFileInfo(last).absolutePath() : QDir::homePath();
        printer->setOutputFileName(Shortcut::UniquePath(folder, browser->LastTitle(), QStringLiteral(".pdf")));
    }
    // A cancelled dialog stores nothing and prints nothing.
    if (!m_choosePrinter(*printer, &m_context->window)) return;
    StorePageSetup(m_context->settings, *printer);
    browser->PrintPage(printer);
}

// ---- clipboard ----

void WindowCommandsPart::createClipboard() {
    add("pmiEdit_Cut", QKeySequence::Cut, [this] { runClipboard(ClipboardCommand::Cut); });
    add("pmiEdit_Copy", QKeySequence::Copy, [this] { runClipboard(ClipboardCommand::Copy); });
    add("pmiEdit_Paste", QKeySequence::Paste, [this] { runClipboard(ClipboardCommand::Paste); });
    add("pmiEdit_SelectAll", QKeySequence(), [this] { runClipboard(ClipboardCommand::SelectAll); });
    // Find always returns an action here, because add registered these three names just above.
    for (const char *name : {"pmiEdit_Cut", "pmiEdit_Copy", "pmiEdit_Paste"})
        // Keys in a text field or a page are theirs; the keys shown here only tell them.
        m_context->commands.Find(QLatin1String(name))->setShortcutContext(Qt::WidgetShortcut);
}

void WindowCommandsPart::runClipboard(ClipboardCommand command) {
    // A focused text field of the window takes the command before the page does.
    if (QLineEdit *field = FocusedTextField(&m_context->window)) {
        switch (command) {
        case ClipboardCommand::Cut:
            field->cut();
            break;
        case ClipboardCommand::Copy:
            field->copy();
            break;
        case ClipboardCommand::Paste:
            field->paste();
            break;
        case ClipboardCommand::SelectAll:
            field->selectAll();
            break;
        }
        return;
    }
    TkrWebBrowser *browser = m_context->pages.ActivePageBrowser();
    if (!browser) return;
    // The table is indexed by the command's number, so its order has to follow ClipboardCommand's
    // order: Cut, Copy, Paste, SelectAll.
    static const int kEngineCommand[] = {WebEngine::CmdCut, WebEngine::CmdCopy, WebEngine::CmdPaste, WebEngine::CmdSelectAll};
    browser->ExecWB(kEngineCommand[int(command)], 0);
}

void WindowCommandsPart::updateEditMenu() {
    const CommandRegistry &commands = m_context->commands;
    QAction *cut = commands.Find(QStringLiteral("pmiEdit_Cut"));
    QAction *copy = commands.Find(QStringLiteral("pmiEdit_Copy"));
    QAction *paste = commands.Find(QStringLiteral("pmiEdit_Paste"));
    QAction *selectAll = commands.Find(QStringLiteral("pmiEdit_SelectAll"));
    QAction *find = existing(commands, "pmiEdit_Find");
    const TkrWebBrowser *browser = m_context->pages.ActivePageBrowser();
    const bool document = browser && browser->HasDocument();
    // Every entry, Find included when it exists, first follows whether the active page has a
    // document.
    for (QAction *item : {cut, copy, paste, selectAll, find})
        if (item) item->setEnabled(document);
    // A focused text field then sets the four clipboard entries from its own state. Cut needs a
    // selection and a writable field, copy needs a selection, paste needs clipboard text and a
    // writable field, and select all needs any text. Find keeps the page's state.
    if (const QLineEdit *field = FocusedTextField(&m_context->window)) {
        cut->setEnabled(field->hasSelectedText() && !field->isReadOnly());
        copy->setEnabled(field->hasSelectedText());
        paste->setEnabled(!QApplication::clipboard()->text().isEmpty() && !field->isReadOnly());
        selectAll->setEnabled(!field->text().isEmpty());
    }
}

// ---- working offline ----

void WindowCommandsPart::createOffline() {
    ConnectionState &connection = ConnectionState::Instance();
    m_offline =
        add("actFile_Offline", QKeySequence(), [this] { ConnectionState::Instance().SetWorkingOffline(m_offline->isChecked()); });
    m_offline->setCheckable(true);
    m_offline->setChecked(connection.WorkingOffline());
    // The status bar's connection panel switches the same state.
    connect(&connection, &ConnectionState::changed, m_offline, &QAction::setChecked);
}

// ---- tool bars and the side panel ----

void WindowCommandsPart::createToolBarToggles() {
    for (const auto &[name, band] :
         {std::pair{"actView_ToolBar_StandardBtns", "tlbStandardBtn"}, std::pair{"actView_ToolBar_Address", "tlbUrlBox"},
          std::pair{"actView_ToolBar_Search", "tlbSearch"}}) {
        // The band lookup may be unset, and a bar that does not exist gets no toggle.
        QToolBar *bar = m_context->band ? m_context->band(QLatin1String(band)) : nullptr;
        if (!bar) continue;
        // Running the command itself does nothing; its toggled signal is what shows or hides the
        // bar.
        QAction *toggle = add(name, QKeySequence(), [] {});
        toggle->setCheckable(true);
        toggle->setChecked(!bar->isHidden());
        connect(toggle, &QAction::toggled, bar, [bar](bool on) { bar->setVisible(on); });
        // Hidden or shown another way (the bars' own menu): the check follows.
        connect(bar, &QToolBar::visibilityChanged, toggle, [toggle, bar](bool) {
            // While the window is hidden, its bars report hidden too. Skipping those changes keeps
            // the check as the person left it.
            if (!bar->window()->isHidden()) toggle->setChecked(!bar->isHidden());
        });
    }
    // F4 runs the navigation bar command when another part has registered it, and does nothing
    // otherwise.
    add("actOther_ViewLeftPanel", QKeySequence(Qt::Key_F4), [this] {
        if (QAction *panel = existing(m_context->commands, "actView_NavigateBar")) panel->trigger();
    });
    // It is added to the window so that F4 works even though no menu holds this command.
    m_context->window.addAction(m_context->commands.Find(QStringLiteral("actOther_ViewLeftPanel")));
}

// ---- the page ----

void WindowCommandsPart::createPageCommands() {
    add("actOther_TabHome", QKeySequence(), [pages = &m_context->pages] {
        if (TkrWebBrowser *browser = pages->ActivePageBrowser()) browser->TravelToStart();
    });
    QAction *edit = add("actOther_EditHtml", QKeySequence(), [this] { m_editing->EditWithDefault(); });
    // The hint names the editor the button starts, found again whenever the pointer comes.
    connect(edit, &QAction::hovered, this, [this, edit] {
        const QAction *source = existing(m_context->commands, "actView_ViewSource");
        // The hint is built on the view-source command's text when that command exists, and on
        // this command's own text otherwise.
        edit->setToolTip(m_editing->EditHint(source ? source->text() : edit->text()));
        edit->setStatusTip(edit->toolTip());
    });

    add("actFile_Send_PageByMail", QKeySequence(), [this] { m_sending->SendPageByMail(); });
    add("actFile_Send_EmailLink", QKeySequence(), [this] { m_sending->SendLinkByMail(); });
    // This runs the same action as the File menu's email-link command, under a second name so the
    // Tools menu has an entry of its own.
    add("actTools_MailNews_EmailLink", QKeySequence(), [this] { m_sending->SendLinkByMail(); });
    add("actFile_Send_DeskShortCut", QKeySequence(), [this] { m_sending->CreateDesktopShortcut(); });
    add("actTools_MailNews_ReadMail", QKeySequence(), [this] { m_sending->ReadMail(); });
    add("actTools_MailNews_NewMail", QKeySequence(), [this] { m_sending->NewMessage(); });
    add("actTools_MailNews_ReadNews", QKeySequence(), [this] { m_sending->ReadNews(); });
}

// ---- menus, buttons and keys ----

void WindowCommandsPart::createKeys() {
    const CommandRegistry &commands = m_context->commands;
    PageArea *pages = &m_context->pages;
    // The keys people bring from other browsers, beside the program's own.
    addKeys(existing(commands, "actEdit_UnDoClose"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)});
    addKeys(existing(commands, "actView_NextTab2"), {QKeySequence(Qt::CTRL | Qt::Key_PageDown)});
    addKeys(existing(commands, "actView_PreviousTab2"), {QKeySequence(Qt::CTRL | Qt::Key_PageUp)});
    addKeys(existing(commands, "actView_ViewSource"), {QKeySequence(Qt::CTRL | Qt::Key_U)});
    addKeys(existing(commands, "actFavorites_Add"), {QKeySequence(Qt::CTRL | Qt::Key_D)});
    addKeys(existing(commands, "actView_NavigateBar_History"), {QKeySequence(Qt::CTRL | Qt::Key_H)});
    addKeys(existing(commands, "actView_Zoom_In"), {QKeySequence(Qt::CTRL | Qt::Key_Plus)});
    addKeys(existing(commands, "actView_Zoom_Normal"), {QKeySequence(Qt::CTRL | Qt::Key_0)});
    // Commands of menus that may be hidden, and commands in no menu, keep their keys.
    for (const char *name : {"actView_ViewSource", "actFavorites_Add", "actView_NavigateBar_History", "actFile_Print"})
        if (QAction *command = existing(commands, name)) m_context->window.addAction(command);
    for (int number = 1; number <= 9; ++number) {
        // Ctrl+1 to Ctrl+8 are actTab_Select1 to actTab_Select8, and Ctrl+9 is actTab_SelectLast.
        // Key_0 + number relies on Qt's digit keys being consecutive.
        const QByteArray name = number < 9 ? "actTab_Select" + QByteArray::number(number) : QByteArray("actTab_SelectLast");
        QAction *select = add(name.constData(), QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + number)), [pages, number] {
            // A tab that does not exist is not chosen; Ctrl+9 is always the last one.
            const int count = pages->PageCount();
            // For example, with three pages Ctrl+2 activates index 1, Ctrl+5 does nothing and
            // Ctrl+9 activates index 2. With no pages, Ctrl+9 does nothing.
            if (number < 9 && number <= count) pages->SetActivePage(number - 1);
            else if (number == 9 && count > 0) pages->SetActivePage(count - 1);
        });
        m_context->window.addAction(select);
    }
}

void WindowCommandsPart::createMenuEntries() {
    MenuTable &menus = m_context->menus;
    const QString sep = MenuTable::kSeparator;
    // Builds a menu owned by the window, with its text read by its name, adds it to the table as a
    // sub-menu and fills it with the named entries.
    const auto subMenu = [&](const char *name, const QStringList &entries) {
        auto *menu = new QMenu(&m_context->window);
        menu->setObjectName(QLatin1String(name));
        ApplyBuiltInText(*menu, kTextSection);
        menus.AddSubMenu(menu->objectName(), menu);
        menus.Add(menu->objectName(), entries);
        return menu;
    };
    subMenu("pmiFile_Send", {QStringLiteral("actFile_Send_PageByMail"), QStringLiteral("actFile_Send_EmailLink"),
                             QStringLiteral("actFile_Send_DeskShortCut")});
    // These entries are inserted before the Properties entry; the anchor is found by its name.
    menus.Add(QStringLiteral("pmiFile"),
              {QStringLiteral("actFile_PageSetup"), QStringLiteral("actFile_Print"), QStringLiteral("actFile_PrintPreview"), sep,
               QStringLiteral("pmiFile_Send"), sep},
              MenuTable::Before(QStringLiteral("actFile_Properties")));
    menus.Add(QStringLiteral("pmiFile"), {QStringLiteral("actFile_Offline"), sep},
              MenuTable::Before(QStringLiteral("actFile_Exit")));

    menus.Add(QStringLiteral("pmiEdit"),
              {QStringLiteral("pmiEdit_Cut"), QStringLiteral("pmiEdit_Copy"), QStringLiteral("pmiEdit_Paste"), sep,
               QStringLiteral("pmiEdit_SelectAll"), sep},
              MenuTable::AtStart());

    subMenu("pmiView_ToolBars", {QStringLiteral("actView_ToolBar_StandardBtns"), QStringLiteral("actView_ToolBar_Address"),
                                 QStringLiteral("actView_ToolBar_Search")});
    menus.Add(QStringLiteral("pmiView"), {QStringLiteral("pmiView_ToolBars")},
              MenuTable::Before(QStringLiteral("actView_StatusBar")));
    menus.Add(QStringLiteral("pmiView"), {QStringLiteral("actOther_TabHome")},
              MenuTable::After(QStringLiteral("actView_GoTo_Home")));
    menus.Add(QStringLiteral("pmiView"), {QStringLiteral("actOther_EditHtml")},
              MenuTable::After(QStringLiteral("actView_ViewSource")));

    QMenu *mail =
        subMenu("pmMail", {QStringLiteral("actTools_MailNews_ReadMail"), QStringLiteral("actTools_MailNews_NewMail"),
                           QStringLiteral("actTools_MailNews_EmailLink"), sep, QStringLiteral("actTools_MailNews_ReadNews")});
    // The command is the menu's own entry: a button or a menu shows the menu below it, a run
    // by name shows it at the pointer.
    QAction *mailNews = mail->menuAction();
    mailNews->setObjectName(QStringLiteral("actTools_MailNews"));
    connect(mailNews, &QAction::triggered, mail, [mail] { mail->popup(QCursor::pos()); });
    // The mail menu's own action is registered like any other command, so the band below can find
    // it by name.
    m_context->commands.Register(mailNews);
    menus.Add(QStringLiteral("pmiTools"), {QStringLiteral("pmMail"), sep}, MenuTable::AtStart());

    // The Edit menu's entries are enabled for what they can do now; closed, every key works.
    if (QMenu *editMenu = m_context->menu ? m_context->menu(QStringLiteral("pmiEdit")) : nullptr) {
        // Each opening of the Edit menu recomputes what its entries can do at that moment.
        connect(editMenu, &QMenu::aboutToShow, this, &WindowCommandsPart::updateEditMenu);
        connect(editMenu, &QMenu::aboutToHide, this, [this] {
            // Closing the menu enables every entry again, so a key whose entry was greyed out
            // while the menu was open still works afterwards.
            for (const char *name : {"pmiEdit_Cut", "pmiEdit_Copy", "pmiEdit_Paste", "pmiEdit_SelectAll", "pmiEdit_Find"})
                if (QAction *item = existing(m_context->commands, name)) item->setEnabled(true);
        });
    }

    // The standard band's buttons: print, edit (its arrow lists the editors) and mail.
    if (QToolBar *standard = m_context->band ? m_context->band(QStringLiteral("tlbStandardBtn")) : nullptr) {
        for (const char *name : {"actFile_Print", "actOther_EditHtml", "actTools_MailNews"}) {
            // Find is used directly here because this part registered all three names.
            QAction *command = m_context->commands.Find(QLatin1String(name));
            // Low priority keeps these buttons' text hidden when the band shows text beside icons.
            command->setPriority(QAction::LowPriority);
            standard->addAction(command);
            auto *button = qobject_cast<QToolButton *>(standard->widgetForAction(command));
            if (!button) continue;
            // Of these three commands, only the mail and news command carries a menu.
            if (command->menu()) {
                button->setPopupMode(QToolButton::InstantPopup);  // mail and news: the menu only
            } else if (command->objectName() == u"actOther_EditHtml") {
                // The button starts the default editor and its arrow lists every editor; the
                // menu entry only starts the default editor, as a sub-menu of none would be empty.
                button->setMenu(m_editing->editorMenu());
                button->setPopupMode(QToolButton::MenuButtonPopup);
            }
        }
        if (QWidget *editButton = standard->widgetForAction(m_context->commands.Find(QStringLiteral("actOther_EditHtml"))))
            editButton->setObjectName(QStringLiteral("ToolBtn_EditHtml"));
    }
}

}  // namespace ondrel
