#include "NavBarsWindowPart.h"

#include "common/CommandRegistry.h"
#include "nav/AddressBox.h"
#include "nav/SearchBox.h"

#include <QAction>
#include <QMainWindow>
#include <QToolBar>

namespace ondrel {

void NavBarsWindowPart::Created(WindowContext &context) {
    if (auto *box = context.window.findChild<TkrURLBox *>(QStringLiteral("cbURL"))) {
        context.commands.Register(box->goAction());
        context.commands.Register(box->focusAction());
        context.window.addAction(box->focusAction());
        if (QToolBar *band = context.band(QStringLiteral("tlbUrlBox"))) band->addAction(box->goAction());
    }
    if (auto *search = context.window.findChild<TkrSearchBox *>(QStringLiteral("cmbSearch"))) {
        QList<QAction *> buttons{search->searchAction(), search->highlightAction()};
        buttons += search->findNextActions();
        QToolBar *band = context.band(QStringLiteral("tlbSearch"));
        for (QAction *action : buttons) {
            context.commands.Register(action);
            if (band) band->addAction(action);
        }
    }
}

}  // namespace ondrel
