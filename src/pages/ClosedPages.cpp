/*
 * Records closed pages and hands them back for reopening; each Take method removes what it
 * returns.
 */
#include "ClosedPages.h"

#include "PageRules.h"

namespace ondrel {

bool ClosedPages::Remember(const QString &title, const QString &url, const QString &pageState) {
    if (url.isEmpty() || IsAboutBlank(url)) return false;
    // A missing or blank title shows the address instead, so ("", "x.org") is listed as x.org.
    const QString shown = title.isEmpty() || IsAboutBlank(title) ? url : title;
    m_records.append({shown, url, pageState});
    // Trimming happens after appending: with 500 records held, adding a 501st drops the first.
    if (m_records.size() > kLimit) m_records.remove(0, m_records.size() - kLimit);
    return true;
}

std::optional<TRichURLList> ClosedPages::TakeNewest() {
    if (m_records.isEmpty()) return std::nullopt;
    return m_records.takeLast();
}

std::optional<TRichURLList> ClosedPages::TakeByAddress(const QString &url) {
    for (int i = 0; i < m_records.size(); ++i)
        if (m_records.at(i).url.compare(url, Qt::CaseInsensitive) == 0) return m_records.takeAt(i);
    return std::nullopt;
}

QList<TRichURLList> ClosedPages::TakeAll() {
    QList<TRichURLList> all;
    // The swap returns every record and leaves the list empty in one step.
    all.swap(m_records);
    return all;
}

}  // namespace ondrel
