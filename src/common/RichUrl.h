#pragma once

#include <QList>
#include <QString>

namespace ondrel {

// One page to open: a title, an address (a leading "*" opens it locked) and a page-state
// text (one "urlItem" element), which wins over the address when it is not empty.
struct TRichURLList {
    QString title;
    QString url;
    QString pageState;
    bool operator==(const TRichURLList &) const = default;
};

}  // namespace ondrel
