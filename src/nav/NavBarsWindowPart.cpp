#include "NavBarsWindowPart.h"

#include "common/CommandRegistry.h"
#include "nav/AddressBox.h"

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
}

}  // namespace ondrel
