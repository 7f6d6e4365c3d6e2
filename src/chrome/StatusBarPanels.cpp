#include "StatusBarPanels.h"

#include "host/ZTWebBrowser.h"
#include "i18n/Messages.h"
#include "nav/ConnectionState.h"
#include "pages/PageArea.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStyle>
#include <QStatusBar>

namespace ondrel {

StatusBarPanels::StatusBarPanels(QStatusBar &bar, PageArea &pages)
    : QObject(&bar),
      m_bar(bar),
      m_pages(pages),
      m_progress(new QLabel),
      m_zoom(new QLabel),
      m_security(new QLabel),
      m_pageCount(new QLabel),
      m_connection(new QLabel) {
    m_progress->setObjectName(QStringLiteral("sbProgress"));
    m_zoom->setObjectName(QStringLiteral("sbZoom"));
    m_pageCount->setObjectName(QStringLiteral("sbPageCount"));
    m_security->setObjectName(QStringLiteral("sbSecurity"));
    m_security->setContentsMargins(6, 0, 6, 0);
    m_security->hide();
    m_bar.addPermanentWidget(m_security);
    m_bar.addPermanentWidget(m_progress);
    m_bar.addPermanentWidget(m_zoom);
    m_bar.addPermanentWidget(m_pageCount);
    m_connection->setObjectName(QStringLiteral("sbConnection"));
    m_connection->installEventFilter(this);
    m_bar.addPermanentWidget(m_connection);
    ConnectionState &connection = ConnectionState::Instance();
    connect(&connection, &ConnectionState::changed, this, &StatusBarPanels::showConnection);
    showConnection(connection.WorkingOffline());
    connect(&m_pages, &PageArea::activeStatusText, this, [this](const QString &text) { m_bar.showMessage(text); });
    connect(&m_pages, &PageArea::activeProgress, this,
            [this](int percent) { m_progress->setText(QString::number(percent) + QLatin1Char('%')); });
    connect(&m_pages, &PageArea::activeSecureLock, this, &StatusBarPanels::showSecureLock);
    connect(&m_pages, &PageArea::pageCountChanged, this, &StatusBarPanels::Refresh);
    connect(&m_pages, &PageArea::activePageChanged, this, &StatusBarPanels::Refresh);
}

void StatusBarPanels::Refresh() {
    const TkrWebBrowser *browser = m_pages.ActivePageBrowser();
    m_progress->setText(QString::number(browser ? browser->Progress() : 0) + QLatin1Char('%'));
    m_zoom->setText(Msg("CKR_ZoomText") + QLatin1Char(' ') + QString::number(browser ? browser->Zoom() : 100) + QLatin1Char('%'));
    m_pageCount->setText(Msg("CKR_PagCountText") + QLatin1Char(' ') + QString::number(m_pages.PageCount()));
    showSecureLock(browser ? browser->SecureLockIcon() : WebEngine::LockUnsecure);
}

bool StatusBarPanels::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_connection && event->type() == QEvent::MouseButtonDblClick) {
        ConnectionState &connection = ConnectionState::Instance();
        connection.SetWorkingOffline(!connection.WorkingOffline());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void StatusBarPanels::showConnection(bool workingOffline) {
    QStyle *style = QApplication::style();
    const QIcon icon =
        workingOffline ? QIcon::fromTheme(QStringLiteral("network-offline"), style->standardIcon(QStyle::SP_MessageBoxWarning))
                       : QIcon::fromTheme(QStringLiteral("network-wired"), style->standardIcon(QStyle::SP_DriveNetIcon));
    m_connection->setPixmap(icon.pixmap(16, 16));
    m_connection->setProperty("workingOffline", workingOffline);
}

void StatusBarPanels::showSecureLock(int state) {
    struct Look {
        const char *text;
        const char *hint;
        const char *style;
    };
    Look look{nullptr, nullptr, ""};
    switch (state) {
    case WebEngine::LockSecure:
        look = {"CKR_LockSecure", "CKR_LockSecureHint", "background:#32cd32;color:#000"};
        break;
    case WebEngine::LockMixed:
        look = {"CKR_LockMixed", "CKR_LockMixedHint", "background:#ffd54f;color:#000"};
        break;
    case WebEngine::LockCertificateError:
        look = {"CKR_LockCertificateError", "CKR_LockCertificateErrorHint", "background:#c5221f;color:#fff"};
        break;
    default:
        break;
    }
    m_security->setVisible(look.text != nullptr);
    m_security->setProperty("secureLock", state);
    if (!look.text) return;
    m_security->setText(Msg(look.text));
    m_security->setToolTip(Msg(look.hint));
    m_security->setStyleSheet(QString::fromLatin1(look.style));
}

}  // namespace ondrel
