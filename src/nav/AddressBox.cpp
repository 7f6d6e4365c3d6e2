#include "AddressBox.h"

#include "common/BrowserEnums.h"
#include "host/ZTWebBrowser.h"
#include "pages/PageArea.h"
#include "settings/TkrSettings.h"

#include <QLineEdit>

namespace ondrel {

TkrURLBox::TkrURLBox(TkrSettings &settings, PageArea &pages, QWidget *parent)
    : QComboBox(parent), m_settings(settings), m_pages(pages) {
    setObjectName(QStringLiteral("cbURL"));
    setEditable(true);
    setMinimumWidth(300);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    addItems(m_settings.TypedURLs());
    setCurrentText(QString());
    // The editable box reports one Return more than once; they are taken as one request.
    connect(lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (m_openPending) return;
        m_openPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_openPending = false;
                OpenAddress();
            },
            Qt::QueuedConnection);
    });
    // Another page, or a load that ended without a new address, shows the page's own address.
    connect(&m_pages, &PageArea::activePageChanged, this, [this] { m_entered.clear(); });
    connect(&m_pages, &PageArea::loadingChanged, this, [this] {
        if (!m_pages.IsLoading()) m_entered.clear();
    });
    connect(&m_pages, &PageArea::activeBlankPageShown, this, [this] {
        setCurrentText(QString());
        setFocus();
    });
}

void TkrURLBox::ShowAddress(const QString &address) {
    if (!m_entered.isEmpty() && address == m_leftAddress) {
        if (currentText() != m_entered) setCurrentText(m_entered);
        return;
    }
    m_entered.clear();
    if (!hasFocus()) setCurrentText(address);
}

void TkrURLBox::OpenAddress() {
    const QString text = currentText().trimmed();
    if (text.isEmpty()) return;
    m_settings.AddTypedURL(text);
    TkrWebBrowser *active = m_pages.ActivePageBrowser();
    const bool toNewPage = (m_settings.OpenNewTab() & OpenNewTabBits::AddressBarInNewPage) != 0;
    const bool newPage = active && (m_pages.IsPageLocked(active) || toNewPage) && !m_pages.IsBlankPage(active);
    m_leftAddress = active && !m_pages.IsBlankPage(active) ? PageArea::DisplayAddress(active->CurrentURL()) : QString();
    m_entered = text;
    if (!active || newPage) m_pages.OpenPage(text, true, LoadKind::Navigate, true);
    else m_pages.LoadIntoPage(active, text, LoadKind::Navigate);
}

}  // namespace ondrel
