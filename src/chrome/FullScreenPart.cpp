/*
 * Created builds the page-element handler, the checkable F11 command and the program's full-screen
 * mode, then puts the command in the View menu after the status-bar command and on the standard
 * band. toggle decides which of the two full screens a press acts on, and Close ends a page's
 * element before the pages close.
 */
#include "FullScreenPart.h"

#include "FullScreenMode.h"
#include "PageFullScreen.h"
#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "i18n/TkrTrans.h"
#include "pages/PageArea.h"

#include <QAction>
#include <QMainWindow>
#include <QToolBar>

namespace ondrel {

void FullScreenPart::Created(WindowContext &context) {
    PageArea *pages = &context.pages;
    QMainWindow &window = context.window;
    m_page = new PageFullScreen(window, *pages);
    auto *command = new QAction(&window);
    command->setObjectName(QStringLiteral("actView_FullScreen"));
    ApplyBuiltInText(*command, QStringLiteral("FrmMain"));
    command->setCheckable(true);
    command->setShortcut(QKeySequence(Qt::Key_F11));
    command->setPriority(QAction::LowPriority);
    connect(command, &QAction::triggered, this, &FullScreenPart::toggle);
    // Its key works while every menu and band is hidden.
    window.addAction(command);
    context.commands.Register(command);
    // The mode is given the command itself, so it can check and uncheck it as the window changes.
    m_mode = new FullScreenMode(window, context.settings, *pages, context.commands, *m_page, *command);

    context.menus.Add(QStringLiteral("pmiView"), {command->objectName()}, MenuTable::After(QStringLiteral("actView_StatusBar")));
    // Without a standard band the command lives only in the menu and on its key.
    if (QToolBar *standard = context.band(QStringLiteral("tlbStandardBtn"))) {
        standard->addAction(command);
        if (QWidget *button = standard->widgetForAction(command)) button->setObjectName(QStringLiteral("ToolBtn_FullScreen"));
    }
}

void FullScreenPart::Close(WindowContext &) {
    // The page's view goes home before the pages go.
    if (m_page) m_page->Leave();
}

bool FullScreenPart::IsFullScreen() const { return (m_mode && m_mode->IsOn()) || (m_page && m_page->IsOn()); }

void FullScreenPart::toggle() {
    // A page's element on the screen is left first, and alone.
    if (m_page && m_page->IsOn()) {
        m_page->Leave();
        if (m_mode) m_mode->ShowCommandState();
        return;
    }
    if (m_mode) m_mode->Toggle();
}

}  // namespace ondrel
