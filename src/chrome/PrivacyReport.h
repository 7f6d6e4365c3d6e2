#pragma once

#include "host/WebEngine.h"

#include <QDialog>
#include <QList>
#include <QString>

class QTreeWidget;

namespace ondrel {

// The privacy report of a page: the sites its document asked for things besides its own
// (third parties), with how many requests went to each and how many the content filter
// answered in their place, and what was blocked of the page's own site.
class PrivacyReport : public QDialog {
    Q_OBJECT
public:
    PrivacyReport(const QString &address, const QList<SiteRequests> &sites, QWidget *parent = nullptr);

    // The sites of another registrable domain than the page's, in the order they were asked.
    static QList<SiteRequests> ThirdParties(const QString &address, const QList<SiteRequests> &sites);

private:
    QTreeWidget *m_sites;
};

}  // namespace ondrel
