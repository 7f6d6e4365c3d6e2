#include "StatusBarPanels.h"

#include "host/ZTWebBrowser.h"
#include "i18n/Messages.h"
#include "pages/PageArea.h"

#include <QLabel>
#include <QStatusBar>

namespace ondrel {

StatusBarPanels::StatusBarPanels(QStatusBar &bar, PageArea &pages)
    : QObject(&bar), m_bar(bar), m_pages(pages), m_progress(new QLabel), m_zoom(new QLabel), m_pageCount(new QLabel) {
    m_progress->setObjectName(QStringLiteral("sbProgress"));
    m_zoom->setObjectName(QStringLiteral("sbZoom"));
    m_pageCount->setObjectName(QStringLiteral("sbPageCount"));
    m_bar.addPermanentWidget(m_progress);
    m_bar.addPermanentWidget(m_zoom);
    m_bar.addPermanentWidget(m_pageCount);
    connect(&m_pages, &PageArea::activeStatusText, this, [this](const QString &text) { m_bar.showMessage(text); });
    connect(&m_pages, &PageArea::activeProgress, this,
            [this](int percent) { m_progress->setText(QString::number(percent) + QLatin1Char('%')); });
    connect(&m_pages, &PageArea::pageCountChanged, this, &StatusBarPanels::Refresh);
    connect(&m_pages, &PageArea::activePageChanged, this, &StatusBarPanels::Refresh);
}

void StatusBarPanels::Refresh() {
    const TkrWebBrowser *browser = m_pages.ActivePageBrowser();
    m_progress->setText(QString::number(browser ? browser->Progress() : 0) + QLatin1Char('%'));
    m_zoom->setText(Msg("CKR_ZoomText") + QLatin1Char(' ') + QString::number(browser ? browser->Zoom() : 100) + QLatin1Char('%'));
    m_pageCount->setText(Msg("CKR_PagCountText") + QLatin1Char(' ') + QString::number(m_pages.PageCount()));
}

}  // namespace ondrel
