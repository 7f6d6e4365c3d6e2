#pragma once

#include <QString>

namespace ondrel {

// The document shown in a blank page: the search form (searching through the URL template),
// the product link and the counters.
QString BlankPageHtml(const QString &searchTemplate, const QString &homePage, qint64 contentBlocked, qint64 popupsBlocked);

}  // namespace ondrel
