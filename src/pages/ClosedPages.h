#pragma once

#include "common/RichUrl.h"

#include <QList>
#include <optional>

namespace ondrel {

// The closed-pages list: oldest first, newest last. It keeps the newest kLimit records, so that
// a long day of browsing does not grow it without end; the oldest goes first.
class ClosedPages {
public:
    static constexpr int kLimit = 500;

    // Records a page; pages without an address or on "about:blank" are not recorded.
    bool Remember(const QString &title, const QString &url, const QString &pageState);
    std::optional<TRichURLList> TakeNewest();
    // The oldest record whose address equals the given one (any letter case).
    std::optional<TRichURLList> TakeByAddress(const QString &url);
    QList<TRichURLList> TakeAll();
    void Clear() { m_records.clear(); }

    bool isEmpty() const { return m_records.isEmpty(); }
    int size() const { return int(m_records.size()); }
    const QList<TRichURLList> &records() const { return m_records; }

private:
    QList<TRichURLList> m_records;
};

}  // namespace ondrel
