// The page commands' buttons: the standard band's navigation buttons and the bar beside the tabs.

#include "PageCommands.h"

#include "i18n/TkrTrans.h"
#include "pages/PageArea.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace ondrel {

void PageCommands::AddNavigationButtons(QToolBar &band) {
    for (QAction *command : {m_back, m_forward, m_stop, m_refresh, m_home, m_newBlank}) {
        if (command != m_back) command->setPriority(QAction::LowPriority);
        band.addAction(command);
    }
    // The arrows of back and forward list the active page's travel log.
    for (const auto &[command, travelMenu] : {std::pair{m_back, m_backMenu}, std::pair{m_forward, m_forwardMenu}}) {
        if (auto *button = qobject_cast<QToolButton *>(band.widgetForAction(command))) {
            button->setMenu(travelMenu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
}

QToolBar *PageCommands::CreatePageControlBar() {
    auto *bar = new QToolBar;
    bar->setObjectName(QStringLiteral("tlbPageControl"));
    ApplyBuiltInText(*bar, QStringLiteral("FrmMain"));
    bar->setIconSize(QSize(16, 16));
    // The button's main part reopens the last closed page; its arrow lists the closed pages.
    auto *reopenButton = new QToolButton;
    reopenButton->setObjectName(QStringLiteral("tlbPageControl_ReopenButton"));
    reopenButton->setDefaultAction(m_reopen);
    reopenButton->setMenu(m_reopenMenu);
    reopenButton->setPopupMode(QToolButton::MenuButtonPopup);
    reopenButton->setAutoRaise(true);
    reopenButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->addWidget(reopenButton);
    // The Tabs menu lists the pages; it opens below its button.
    auto *tabsButton = new QToolButton;
    tabsButton->setObjectName(QStringLiteral("sbTabs"));
    ApplyBuiltInText(*tabsButton, QStringLiteral("FrmMain"));
    tabsButton->setIcon(
        QIcon::fromTheme(QStringLiteral("view-list-details"), QIcon::fromTheme(QStringLiteral("format-justify-fill"))));
    tabsButton->setMenu(m_pages.tabsMenu());
    m_pages.setTabsMenuAnchor(tabsButton);
    tabsButton->setPopupMode(QToolButton::InstantPopup);
    tabsButton->setAutoRaise(true);
    bar->addWidget(tabsButton);
    bar->addAction(m_closeAllButtonCommand);
    if (QWidget *button = bar->widgetForAction(m_closeAllButtonCommand)) {
        button->setObjectName(QStringLiteral("tlbPageControl_CloseAllButton"));
        m_closeAllButton = button;
        button->installEventFilter(this);
    }
    m_pages.addTabRowWidget(bar);
    return bar;
}

bool PageCommands::eventFilter(QObject *watched, QEvent *event) {
    // Every button release on the close-all button also closes the unavailable pages.
    if (watched == m_closeAllButton && event->type() == QEvent::MouseButtonRelease) m_closeUnavailable->trigger();
    return QObject::eventFilter(watched, event);
}

}  // namespace ondrel
