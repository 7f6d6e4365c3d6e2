#include "NavBarsWindowPart.h"

#include "common/CommandRegistry.h"
#include "favorites/SidePanel.h"
#include "nav/AddressBox.h"
#include "nav/SideSearch.h"
#include "pages/PageArea.h"
#include "nav/SearchBox.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace ondrel {

void NavBarsWindowPart::installSideSearch(WindowContext &context) {
    auto *panel = context.window.findChild<SidePanel *>(QStringLiteral("pnlMain_Left"));
    auto *pages = context.window.findChild<PageArea *>();
    QWidget *sheet = panel ? panel->SheetWidget(SidePanel::Search) : nullptr;
    if (!sheet || !pages) return;
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *side = new TkrSideSearch(context.settings, *pages, m_languageFolder);
    layout->addWidget(side);
    for (QAction *command : side->commands()) context.commands.Register(command);
    QObject::connect(panel, &SidePanel::sheetShown, side, [side](int shown) {
        if (shown == SidePanel::Search) side->ShowIfEmpty();
    });
    if (panel->isVisible() && panel->CurrentSheet() == SidePanel::Search) side->ShowIfEmpty();
}

void NavBarsWindowPart::Created(WindowContext &context) {
    if (auto *box = context.window.findChild<TkrURLBox *>(QStringLiteral("cbURL"))) {
        context.commands.Register(box->goAction());
        context.commands.Register(box->focusAction());
        context.window.addAction(box->focusAction());
        context.commands.Register(box->newTabAction());
        if (QMenu *tools = context.menu ? context.menu(QStringLiteral("pmiTools")) : nullptr) tools->addAction(box->newTabAction());
        if (QToolBar *band = context.band(QStringLiteral("tlbUrlBox"))) band->addAction(box->goAction());
    }
    installSideSearch(context);
    if (auto *search = context.window.findChild<TkrSearchBox *>(QStringLiteral("cmbSearch"))) {
        QList<QAction *> buttons{search->searchAction(), search->highlightAction()};
        buttons += search->findNextActions();
        QToolBar *band = context.band(QStringLiteral("tlbSearch"));
        for (QAction *action : buttons) {
            context.commands.Register(action);
            if (band) band->addAction(action);
        }
        context.commands.Register(search->focusAction());
        context.window.addAction(search->focusAction());
    }
}

}  // namespace ondrel
