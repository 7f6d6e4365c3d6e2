/*
 * Builds the page commands as QActions owned by the window, registers each with the command
 * registry and keeps their enabled and checked states in step with the page area. The
 * constructor's order matters: createReopenMenu adds m_undoCloseAll and m_clearClosedList, which
 * createClosing makes, and UpdateReopenButton needs m_reopen and m_undoClose. The back, forward
 * and reopen menus keep their items and only refill and hide them each time they are about to
 * show. The hooks are optional: refreshAddress runs after travelling, startProgram starts a new
 * program window.
 */
#include "PageCommands.h"

#include "common/CommandRegistry.h"
#include "dialogs/Questions.h"
#include "i18n/Messages.h"
#include "i18n/TkrTrans.h"
#include "pages/CloseFromListDialog.h"
#include "pages/OpenLinkDialog.h"
#include "pages/PageArea.h"
#include "pages/PageRules.h"
#include "settings/TkrSettings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <QUrl>

namespace ondrel {

PageCommands::PageCommands(PageArea &pages, TkrSettings &settings, Questions &questions, CommandRegistry &registry,
                           QWidget *window, Hooks hooks)
    : QObject(window),
      m_pages(pages),
      m_settings(settings),
      m_questions(questions),
      m_registry(registry),
      m_window(window),
      m_hooks(std::move(hooks)) {
    createNavigation();
    createOpening();
    createClosing();
    createReopenMenu();
    createArrangement();
    // Any change to the closed pages updates the reopen button's enabled state and tooltip.
    connect(&m_pages, &PageArea::closedPagesChanged, this, &PageCommands::UpdateReopenButton);
    // The lock entry shows whether the active page is locked, whichever way it was locked or
    // unlocked (the command, the Open dialog, a list entry marked "*").
    connect(&m_pages, &PageArea::activePageChanged, this, &PageCommands::ShowLockOfActivePage);
    // Only a change of the State field on the active page's index re-reads the lock; other pages
    // and fields leave the entry alone.
    connect(&m_pages.model(), &PageListModel::changed, this, [this](const PageChange &change) {
        if (change.fields.testFlag(PageChange::State) && change.index == m_pages.ActivePageIndex()) ShowLockOfActivePage();
    });
    // The closed list may already hold pages when the commands are built, so the button is set
    // once here.
    UpdateReopenButton();
}

// The name is set before ApplyBuiltInText and Register receive the action, and the window owns it;
// an empty shortcut sets none.
QAction *PageCommands::add(const char *name, const QKeySequence &shortcut, std::function<void()> run) {
    auto *a = new QAction(m_window);
    a->setObjectName(QLatin1String(name));
    ApplyBuiltInText(*a, QStringLiteral("FrmMain"));
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    connect(a, &QAction::triggered, this, std::move(run));
    m_registry.Register(a);
    return a;
}

void PageCommands::addSettingToggle(const char *name, bool (TkrSettings::*read)() const,
                                    void (TkrSettings::*write)(const bool &)) {
    // The empty run keeps add's shape; the work is done by the second connection below.
    QAction *toggle = add(name, QKeySequence(), [] {});
    toggle->setCheckable(true);
    toggle->setChecked((m_settings.*read)());
    connect(toggle, &QAction::triggered, this, [this, toggle, read, write] {
        (m_settings.*write)(!(m_settings.*read)());
        toggle->setChecked((m_settings.*read)());
    });
}

// ---- navigation ----

void PageCommands::createNavigation() {
    m_back = add("actView_GoTo_Back", QKeySequence::Back, [this] { GoBack(); });
    m_forward = add("actView_GoTo_Forward", QKeySequence::Forward, [this] { GoForward(); });
    m_home = add("actView_GoTo_Home", QKeySequence(Qt::ALT | Qt::Key_Home),
                 [this] { GoHome(QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier)); });
    m_stop = add("actView_StopCurrent", QKeySequence(Qt::Key_Escape), [this] { m_pages.StopCurrent(); });
    add("actView_StopAll", QKeySequence(), [this] { m_pages.StopAll(); });
    createZoom();
    // Two shortcut pairs step through the pages: F2/F3 and Ctrl+Shift+Tab/Ctrl+Tab.
    add("actView_PreviousTab", QKeySequence(Qt::Key_F2), [this] { StepPage(false); });
    add("actView_NextTab", QKeySequence(Qt::Key_F3), [this] { StepPage(true); });
    add("actView_PreviousTab2", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), [this] { StepPage(false); });
    add("actView_NextTab2", QKeySequence(Qt::CTRL | Qt::Key_Tab), [this] { StepPage(true); });
    m_refresh = add("actView_RefreshCurrent", QKeySequence(Qt::Key_F5), [this] { RefreshCurrent(); });
    add("actView_RefreshCurrent2", QKeySequence(Qt::CTRL | Qt::Key_R), [this] { RefreshCurrent(); });
    add("actView_RefreshAll", QKeySequence(Qt::SHIFT | Qt::Key_F5), [this] { m_pages.RefreshAll(); });
    add("actView_RefreshUnavailablePages", QKeySequence(), [this] { m_pages.RefreshUnavailablePages(); });
    add("actView_ViewSource", QKeySequence(), [this] {
        if (TkrWebBrowser *browser = m_pages.ActivePageBrowser()) browser->ViewSource();
    });
    // Disabled until the page area reports what the active page can do.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);

    m_backMenu = new QMenu(m_window);
    m_backMenu->setObjectName(QStringLiteral("pmGoBack"));
    // Each menu is filled when it opens, from the page that is active then.
    connect(m_backMenu, &QMenu::aboutToShow, this, [this] { BuildTravelMenu(m_backMenu, true); });
    m_forwardMenu = new QMenu(m_window);
    m_forwardMenu->setObjectName(QStringLiteral("pmGoForward"));
    connect(m_forwardMenu, &QMenu::aboutToShow, this, [this] { BuildTravelMenu(m_forwardMenu, false); });
    // Two sources keep back and forward right: the active page's own state signal, and a fresh
    // read when another page becomes active.
    connect(&m_pages, &PageArea::activeCommandState, this, [this](bool back, bool forward) {
        m_back->setEnabled(back);
        m_forward->setEnabled(forward);
    });
    connect(&m_pages, &PageArea::activePageChanged, this, [this] {
        const TkrWebBrowser *browser = m_pages.ActivePageBrowser();
        m_back->setEnabled(browser && browser->CanGoBack());
        m_forward->setEnabled(browser && browser->CanGoForward());
    });
}

void PageCommands::createZoom() {
    // zoomTo turns a step on the current zoom into a command; e.g. at 100, Zoom In sets 110 and
    // Zoom Out sets 90. Without an active page the command does nothing.
    const auto zoomTo = [this](std::function<int(int)> next) {
        return [this, next] {
            if (TkrWebBrowser *browser = m_pages.ActivePageBrowser()) SetZoom(browser, next(browser->Zoom()));
        };
    };
    add("actView_Zoom_In", QKeySequence(Qt::CTRL | Qt::Key_Equal), zoomTo([](int z) { return z + 10; }));
    add("actView_Zoom_Out", QKeySequence(Qt::CTRL | Qt::Key_Minus), zoomTo([](int z) { return z - 10; }));
    add("actView_Zoom_Normal", QKeySequence(), zoomTo([](int) { return 100; }));
    add("actView_Zoom_Toggle", QKeySequence(), [this] {
        TkrWebBrowser *browser = m_pages.ActivePageBrowser();
        if (!browser) return;
        // Exactly 150 goes back to 100; any other zoom, e.g. 120, goes to 150. Shift applies it to
        // every page.
        const int zoom = browser->Zoom() == 150 ? 100 : 150;
        if (QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier)) ZoomAllPages(zoom);
        else SetZoom(browser, zoom);
    });
    for (const auto &[name, percent] : {std::pair{"actView_Zoom_150", 150}, std::pair{"actView_Zoom_120", 120},
                                        std::pair{"actView_Zoom_80", 80}, std::pair{"actView_Zoom_50", 50}})
        add(name, QKeySequence(), zoomTo([percent](int) { return percent; }))->setText(QStringLiteral("%1%").arg(percent));
    add("actView_Zoom_ApplyToAll", QKeySequence(), [this] {
        if (TkrWebBrowser *browser = m_pages.ActivePageBrowser()) ZoomAllPages(browser->Zoom());
    });
}

void PageCommands::SetZoom(TkrWebBrowser *browser, int percent) {
    browser->SetZoom(percent);
    // The signal carries the zoom the browser reports after the change, not the requested percent.
    Q_EMIT zoomChanged(browser->Zoom());
}

void PageCommands::ZoomAllPages(int percent) {
    for (int i = 0; i < m_pages.PageCount(); ++i) m_pages.BrowserAt(i)->SetZoom(percent);
    Q_EMIT zoomChanged(percent);
}

void PageCommands::StepPage(bool next) {
    const int count = m_pages.PageCount();
    // With fewer than two pages there is nowhere to step.
    if (count < 2) return;
    const int active = m_pages.ActivePageIndex();
    // Adding count - 1 steps back without a negative sum: with 5 pages, back from 0 gives (0 + 4)
    // % 5 = 4, and next from 4 gives 5 % 5 = 0.
    m_pages.SetActivePage((active + (next ? 1 : count - 1)) % count);
}

void PageCommands::GoBack() {
    if (TkrWebBrowser *browser = m_pages.ActivePageBrowser()) {
        browser->TravelBack();
        if (m_hooks.refreshAddress) m_hooks.refreshAddress();
    }
}

void PageCommands::GoForward() {
    if (TkrWebBrowser *browser = m_pages.ActivePageBrowser()) {
        browser->TravelForward();
        if (m_hooks.refreshAddress) m_hooks.refreshAddress();
    }
}

void PageCommands::GoHome(bool newPage) {
    if (newPage) m_pages.OpenPage(m_settings.StartPage(), true, LoadKind::Navigate, true);
    else m_pages.OpenInActivePage(m_settings.StartPage(), LoadKind::Navigate);
}

void PageCommands::RefreshCurrent() {
    TkrWebBrowser *browser = m_pages.ActivePageBrowser();
    if (!browser) return;
    // Reloading a form's answer sends the form again: the person decides.
    if (browser->Engine()->DocumentFromPost() &&
        !m_questions.AskYesNo(QStringLiteral("Ondrel"), Msg("CKR_ResendFormData"), false))
        return;
    // Reached only for a page not answering a form post, or when the person agreed to send it
    // again; the default answer is no.
    browser->Refresh();
    Q_EMIT activePageRefreshed();
}

void PageCommands::BuildTravelMenu(QMenu *menu, bool back) {
    TkrWebBrowser *browser = m_pages.ActivePageBrowser();
    const QList<TravelEntry> entries =
        browser ? (back ? browser->Engine()->BackEntries() : browser->Engine()->ForwardEntries()) : QList<TravelEntry>();
    // Items are only ever added, never removed: with 5 items and 2 entries, items 2 to 4 are
    // hidden.
    QList<QAction *> items = menu->actions();
    while (items.size() < entries.size()) {
        auto *item = menu->addAction(QString());
        const int position = int(items.size());
        // The item at position p travels p + 1 steps, backwards for the back menu: back item 2
        // travels by -3. The active browser is read when the item runs, not when the menu was
        // built.
        connect(item, &QAction::triggered, this, [this, back, position] {
            if (TkrWebBrowser *b = m_pages.ActivePageBrowser()) b->TravelBy(back ? -(position + 1) : position + 1);
            if (m_hooks.refreshAddress) m_hooks.refreshAddress();
        });
        items.append(item);
    }
    for (int i = 0; i < items.size(); ++i) {
        const bool used = i < entries.size();
        items.at(i)->setVisible(used);
        if (!used) continue;
        const TravelEntry &entry = entries.at(i);
        // An entry without a title is captioned by its address.
        items.at(i)->setText(TravelEntryCaption(entry.title.isEmpty() ? entry.url : entry.title));
        items.at(i)->setToolTip(entry.url);
        items.at(i)->setStatusTip(entry.url);
    }
}

// ---- opening ----

void PageCommands::createOpening() {
    // Ctrl+N and Ctrl+T share the same blank-page opener.
    const auto blank = [this] { m_pages.OpenPage(QStringLiteral("about:blank"), true, LoadKind::Navigate, false); };
    m_newBlank = add("actFile_New_BlankPage", QKeySequence(Qt::CTRL | Qt::Key_N), blank);
    add("actFile_New_BlankTab", QKeySequence(Qt::CTRL | Qt::Key_T), blank);
    add("actFile_New_CurPage", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), [this] { DuplicateCurrent(); });
    add("actFile_New_HomePage", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H),
        [this] { m_pages.OpenPage(m_settings.StartPage(), true, LoadKind::Navigate, true); });
    m_fromClipboard =
        add("actFile_New_FromClipboard", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [this] { OpenFromClipboard(); });
    m_newProgramWindow = add("actFile_New_KRV", QKeySequence(), [this] { NewProgramWindow(); });
    add("actFile_New_CurPageInKRV", QKeySequence(), [this] { CurrentPageInNewProgramWindow(); });
    add("actFile_OpenLink", QKeySequence(Qt::CTRL | Qt::Key_L), [this] { OpenLinkDialog(); });
    add("actFile_Properties", QKeySequence(), [this] {
        if (TkrWebBrowser *browser = m_pages.ActivePageBrowser()) browser->ExecWB(WebEngine::CmdProperties, 0);
    });
}

static bool clipboardHoldsUrl(QString *text) {
    const QString content = QApplication::clipboard()->text().trimmed();
    const QUrl url(content, QUrl::StrictMode);
    const bool valid = !content.isEmpty() && url.isValid() && !url.scheme().isEmpty() && content.contains(QLatin1Char(':'));
    if (valid && text) *text = content;
    return valid;
}

void PageCommands::DuplicateCurrent() {
    TkrWebBrowser *source = m_pages.ActivePageBrowser();
    if (!source) return;
    // A blank page is duplicated as a new blank page rather than through its saved state.
    if (m_pages.IsBlankPage(source)) {
        m_pages.OpenPage(QStringLiteral("about:blank"), true, LoadKind::Navigate, false);
        return;
    }
    bool ok = false;
    // The saved state is restored when saving succeeded, else the current address is loaded;
    // either way the copy inherits the source's page settings.
    const QString state = source->SavePageState(&ok);
    TkrWebBrowser *copy = ok ? m_pages.OpenPage(state, true, LoadKind::Restore, false)
                             : m_pages.OpenPage(source->CurrentURL(), true, LoadKind::Navigate, false);
    m_pages.InheritPageSettings(source, copy);
}

void PageCommands::OpenFromClipboard() {
    QString text;
    if (clipboardHoldsUrl(&text)) m_pages.OpenPage(text, true, LoadKind::Navigate, true);
}

void PageCommands::UpdateClipboardCommand() {
    m_fromClipboard->setEnabled(clipboardHoldsUrl(nullptr));
    m_newProgramWindow->setText(QStringLiteral("Ondrel"));
}

void PageCommands::NewProgramWindow() {
    if (m_hooks.startProgram) m_hooks.startProgram({});
}

void PageCommands::CurrentPageInNewProgramWindow() {
    const TkrWebBrowser *browser = m_pages.ActivePageBrowser();
    // The new window gets "-new" and the active page's address as its arguments.
    if (browser && m_hooks.startProgram) m_hooks.startProgram({QStringLiteral("-new"), browser->CurrentURL()});
}

void PageCommands::OpenLinkDialog() {
    // Placed by the dialog itself: centred on the main window.
    TOpenLinkDialog dialog(m_settings, m_window);
    if (dialog.exec() != QDialog::Accepted) return;
    const QString address = dialog.address();
    // A cancelled dialog or an empty address changes nothing.
    if (address.isEmpty()) return;
    TkrWebBrowser *used = nullptr;
    if (dialog.inNewTab()) {
        used = m_pages.OpenPage(address, dialog.foreground(), LoadKind::Navigate, true);
    } else {
        used = m_pages.ActivePageBrowser();
        m_pages.LoadIntoPage(used, address, LoadKind::Navigate);
    }
    // The lock goes to whichever page received the address, new tab or active page.
    if (dialog.lockTab()) m_pages.SetPageLocked(used, true);
}

// ---- closing ----

// ---- tabs and child windows ----

void PageCommands::createArrangement() {
    // Shift is read when each command runs, not when it is created.
    const auto shift = [] { return QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier); };
    add("sbFirstTab", QKeySequence(), [this] { m_pages.SetActivePage(0); });
    add("sbLastTab", QKeySequence(), [this] { m_pages.SetActivePage(m_pages.PageCount() - 1); });
    add("sbMDI_Maximize", QKeySequence(), [this, shift] { m_pages.ArrangeMaximize(shift()); });
    add("sbMDI_Cascade", QKeySequence(), [this] { m_pages.ArrangeCascade(); });
    add("sbMDI_Horizontally", QKeySequence(), [this, shift] {
        if (shift()) m_pages.ArrangeTiled(false);
        else m_pages.ArrangeHalves(false);
    });
    add("sbMDI_Vertically", QKeySequence(), [this, shift] {
        if (shift()) m_pages.ArrangeTiled(true);
        else m_pages.ArrangeHalves(true);
    });
    // In a menu the entry opens the marks; run by its name (a gesture, a script), it shows them
    // at the mouse to choose the active page's mark from.
    QAction *mark = add("actTab_Mark", QKeySequence(), [this] { m_pages.markMenu()->popup(QCursor::pos()); });
    // The same mark menu is the entry's submenu and the popup shown at the mouse.
    mark->setMenu(m_pages.markMenu());
}

void PageCommands::createClosing() {
    // Both close shortcuts post the close of the active page with AskIfLocked.
    const auto closeCurrent = [this] { m_pages.PostClosePage(m_pages.ActivePageBrowser(), CloseMode::AskIfLocked); };
    add("actFile_CloseCurPage", QKeySequence(Qt::CTRL | Qt::Key_W), closeCurrent);
    add("actFile_CloseCurPage2", QKeySequence(Qt::CTRL | Qt::Key_F4), closeCurrent);
    QAction *closeAll = add("actFile_CloseAll_All", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W),
                            [this] { m_pages.CloseAllPages(true, true, Msg("CKR_CloseAllPageMsg")); });
    add("actFile_CloseAll_ExceptLocked", QKeySequence(),
        [this] { m_pages.CloseAllPages(false, true, Msg("CKR_CloseAllPageButLocked")); });
    add("actFile_CloseAll_KeepCurrent", QKeySequence(), [this] { m_pages.CloseAllButCurrent(); });
    // Kept so the close-all button's event filter can trigger it after each mouse release.
    m_closeUnavailable = add("actFile_CloseAll_UnavailablePages", QKeySequence(), [this] { m_pages.CloseUnavailablePages(); });
    add("actFile_CloseAll_FromList", QKeySequence(), [this] { CloseFromListDialog(); });
    m_undoClose = add("actEdit_UnDoClose", QKeySequence(Qt::ALT | Qt::Key_Z), [this] { m_pages.ReopenLastClosed(); });
    m_undoCloseAll = add("actEdit_UnDoCloseAll", QKeySequence(), [this] { m_pages.ReopenAllClosed(); });
    m_clearClosedList = add("actEdit_UnDoCloseList_Clear", QKeySequence(), [this] { m_pages.ClearClosedPages(); });
    // Checkable so the entry can show the active page's lock; ShowLockOfActivePage sets its check.
    m_lockCurrent = add("actOther_LockCurrentTab", QKeySequence(Qt::Key_F12), [this] { ToggleLockCurrent(); });
    m_lockCurrent->setCheckable(true);

    addSettingToggle("actOptions_NoScriptMsg", &TkrSettings::NoScriptMsg, &TkrSettings::SetNoScriptMsg);
    addSettingToggle("actOptions_DisableStatusBarTextEffect", &TkrSettings::DisableStatusBarTextEffect,
                     &TkrSettings::SetDisableStatusBarTextEffect);
    addSettingToggle("actOptions_LoadPagesWhenShown", &TkrSettings::LoadPagesWhenShown, &TkrSettings::SetLoadPagesWhenShown);

    m_reopen = add("tlbPageControl_Reopen", QKeySequence(), [this] { m_pages.ReopenLastClosed(); });
    // Disabled until UpdateReopenButton finds closed pages.
    m_reopen->setEnabled(false);
    // The button runs the same close-all command, with its message, as the menu entry.
    m_closeAllButtonCommand = add("tlbPageControl_CloseAll", QKeySequence(), [closeAll] { closeAll->trigger(); });
}

void PageCommands::ToggleLockCurrent() {
    // With no active page nothing is locked, and the entry ends unchecked.
    if (TkrWebBrowser *browser = m_pages.ActivePageBrowser()) m_pages.SetPageLocked(browser, !m_pages.IsPageLocked(browser));
    // The entry toggled its check itself: it shows the page again (no page, no check).
    ShowLockOfActivePage();
}

void PageCommands::ShowLockOfActivePage() {
    const TkrWebBrowser *browser = m_pages.ActivePageBrowser();
    m_lockCurrent->setChecked(browser && m_pages.IsPageLocked(browser));
}

void PageCommands::CloseFromListDialog() {
    // Only one list dialog at a time; a second call returns at once.
    if (TFrmCloseAll::isOpen()) return;  // one at a time
    TFrmCloseAll dialog(m_pages, m_settings, m_questions, m_window);
    dialog.exec();
    // After the dialog closes, the keyboard focus goes back to the active page.
    if (TkrWebBrowser *browser = m_pages.ActivePageBrowser()) browser->setFocus();
}

void PageCommands::UpdateReopenButton() {
    const bool any = !m_pages.closedPages().isEmpty();
    m_reopen->setEnabled(any);
    // The tooltip is cleared when nothing can be reopened.
    m_reopen->setToolTip(any ? ReopenHint() : QString());
}

void PageCommands::createReopenMenu() {
    // The reopen button's drop-down: the two list commands, then the closed pages newest first.
    m_reopenMenu = new QMenu(m_window);
    m_reopenMenu->setObjectName(QStringLiteral("pmReopen"));
    m_reopenMenu->setToolTipsVisible(true);
    m_reopenMenu->addAction(m_undoCloseAll);
    m_reopenMenu->addAction(m_clearClosedList);
    // BuildReopenMenu finds this separator to tell the two fixed commands from the closed-page
    // entries.
    m_reopenSeparator = m_reopenMenu->addSeparator();
    connect(m_reopenMenu, &QMenu::aboutToShow, this, &PageCommands::BuildReopenMenu);
}

void PageCommands::BuildReopenMenu() {
    if (!m_reopenMenu) return;
    // The menu stays 150 pixels shorter than the primary screen, e.g. 930 on a 1080-pixel screen.
    if (const QScreen *screen = QApplication::primaryScreen()) m_reopenMenu->setMaximumHeight(screen->geometry().height() - 150);
    const QList<TRichURLList> &records = m_pages.closedPages().records();
    QList<QAction *> entries = m_reopenMenu->actions();
    // Only entries after the separator are reused, so the two fixed commands are never
    // overwritten.
    entries = entries.mid(entries.indexOf(m_reopenSeparator) + 1);
    while (entries.size() < records.size()) {
        auto *entry = m_reopenMenu->addAction(QString());
        // The address is read from the entry's data when it runs, so a reused entry reopens the
        // page it shows now.
        connect(entry, &QAction::triggered, this, [this, entry] { m_pages.ReopenClosedByAddress(entry->data().toString()); });
        entries.append(entry);
    }
    for (int i = 0; i < entries.size(); ++i) {
        QAction *entry = entries.at(i);
        // With 3 records and 4 entries, entry 0 shows record 2 (captioned 3), entry 2 shows record
        // 0, and entry 3 gets -1 and is hidden.
        const int record = int(records.size()) - 1 - i;  // newest first
        entry->setVisible(record >= 0);
        if (record < 0) continue;
        const TRichURLList &r = records.at(record);
        entry->setText(ReopenEntryCaption(record + 1, r.title, r.url));
        entry->setToolTip(r.url);
        entry->setStatusTip(r.url);
        entry->setData(r.url);
    }
}

// The last record is the newest one, matching the reopen menu's order; the caption is the reopen
// command's current text.
QString PageCommands::ReopenHint() const {
    const QList<TRichURLList> &records = m_pages.closedPages().records();
    const QString caption = m_undoClose->text();
    if (records.isEmpty()) return ReopenButtonHint(caption, false, QString(), QString());
    return ReopenButtonHint(caption, true, records.last().title, records.last().url);
}

}  // namespace ondrel
