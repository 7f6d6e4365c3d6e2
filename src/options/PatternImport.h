#pragma once

#include <QByteArray>
#include <QStringList>

namespace ondrel {

// The patterns a URL list file adds to the content filter's list: each non-empty line that is
// not already a pattern (compared as read), trimmed and in lower case, once each, in file order.
// The file is UTF-8, or Latin-1 when it is not valid UTF-8.
QStringList ImportedPatterns(const QByteArray &file, const QStringList &existing);

}  // namespace ondrel
