/*
 * Builds the update dialog: a bold title, a page view that takes the spare height, and a Cancel
 * button at the bottom right. TranslateNewWindow runs once every widget exists and is named, then
 * the dialog is centred on its parent. ShowPage later loads the page into the view.
 */
#include "AutoUpdateDialog.h"

#include "host/ZTWebBrowser.h"
#include "i18n/TkrTrans.h"
#include "pages/PageArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace ondrel {

TFrmAutoUpdate::TFrmAutoUpdate(PageArea &pages, const QString &languagePath, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmAutoUpdate"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblWhatsNew"));
    QFont titleFont(QStringLiteral("Verdana"));
    titleFont.setPixelSize(27);
    titleFont.setBold(true);
    m_title->setFont(titleFont);

    m_browser = new TkrWebBrowser(this);
    m_browser->setObjectName(QStringLiteral("WBUpdate"));
    m_browser->SetShowScriptError(false);
    // The page's new windows open as pages of the main window, which load what was asked for.
    m_browser->OnNewWindow3 = [&pages](TZTBaseWB *, NewWindowEvent &event) {
        TkrWebBrowser *page = pages.OpenPage(QStringLiteral("about:blank"), true, LoadKind::Navigate, true);
        // The new window's content is loaded into the new page's engine. When no page could be
        // opened, the new window is cancelled instead.
        event.openIn = page ? page->Engine() : nullptr;
        event.cancel = !page;
    };

    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Escape closes the dialog wherever the focus is, the page included, which keeps keys.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_browser, 1);
    layout->addLayout(buttons);
    resize(640, 480);
    m_cancel->setFocus();
    TranslateNewWindow(*this, languagePath);
    // Centres on the parent's frame. With the 640 by 480 size, rect().center() is (319, 239), so a
    // parent centred at (500, 350) puts the dialog at (181, 111).
    if (parent) move(parent->frameGeometry().center() - rect().center());
}

void TFrmAutoUpdate::ShowPage(const QString &address) { m_browser->Navigate(address); }

}  // namespace ondrel
