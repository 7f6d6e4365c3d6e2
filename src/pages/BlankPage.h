#pragma once

#include <QString>

namespace ondrel {

// The document shown in a blank page: the search form, the product link and the counters.
QString BlankPageHtml(const QString &searchServer, const QString &homePage, qint64 contentBlocked, qint64 popupsBlocked);

}  // namespace ondrel
