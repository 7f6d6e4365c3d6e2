/*
 * Lists the page's back and forward entries as address and title pairs, moves through the history
 * by an offset from the current entry, and rebuilds the history from saved entries. A rebuild
 * joins the back entries (oldest first), the current entry and the forward entries into one list.
 * HistoryStream turns that list into bytes, which are streamed into the live page's history. This
 * only happens when a probe found that the engine writes the stream format HistoryStream builds.
 */
#include "QtWebEngine.h"

#include "HistoryStream.h"

#include <QDataStream>
#include <QIODevice>
#include <QWebEngineHistory>

#include <algorithm>
#include <climits>

// The page's travel log: its entries, moving through them, and rebuilding it from saved entries
// by streaming a history in.

namespace ondrel {

namespace {

QList<TravelEntry> entriesOf(const QList<QWebEngineHistoryItem> &items) {
    QList<TravelEntry> out;
    for (const QWebEngineHistoryItem &item : items) out.append({item.url().toString(), item.title()});
    return out;
}

}  // namespace

QList<TravelEntry> QtWebEngine::BackEntries() const {
    if (!m_page) return {};
    // The back items are reversed so the nearest entry comes first, the same order
    // RebuildTravelLog takes its back entries in.
    QList<TravelEntry> back = entriesOf(m_page->history()->backItems(INT_MAX));
    std::reverse(back.begin(), back.end());
    return back;
}

QList<TravelEntry> QtWebEngine::ForwardEntries() const {
    return m_page ? entriesOf(m_page->history()->forwardItems(INT_MAX)) : QList<TravelEntry>();
}

bool QtWebEngine::TravelBy(int offset) {
    if (!m_page) return false;
    QWebEngineHistory *history = m_page->history();
    const int target = history->currentItemIndex() + offset;
    // With the current index at 2 of 5 entries, an offset of -3 gives target -1 and is refused,
    // while +2 gives 4 and goes there.
    if (offset == 0 || target < 0 || target >= history->count()) return false;
    history->goToItem(history->itemAt(target));
    return true;
}

bool QtWebEngine::HistoryStreamingAvailable() {
    // -1 means not yet measured; after that, 1 or 0 holds for the rest of the process.
    static int available = -1;
    if (available < 0) {
        QWebEnginePage probe;
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << *probe.history();
        // The probe streams out an empty history and checks that the engine's stream carries the
        // format HistoryStream knows how to build.
        available = HistoryStream::StreamFormatOf(bytes) == HistoryStream::kStreamFormat ? 1 : 0;
    }
    return available == 1;
}

bool QtWebEngine::RebuildTravelLog(const QList<TravelEntry> &backNearestFirst, const TravelEntry &current,
                                   const QList<TravelEntry> &forwardNearestFirst) {
    if (!HistoryStreamingAvailable() || !HistoryStream::IsRestorableUrl(current.url)) return false;
    // Reversing the nearest-first back entries puts the oldest first, so the current entry's index
    // is the number of back entries: two back entries put it at index 2.
    QList<TravelEntry> entries(backNearestFirst.crbegin(), backNearestFirst.crend());
    const int currentIndex = int(entries.size());
    entries.append(current);
    entries.append(forwardNearestFirst);
    const QByteArray bytes = HistoryStream::Build(entries, currentIndex);
    if (bytes.isEmpty()) return false;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    in >> *livePage()->history();
    return in.status() == QDataStream::Ok;
}

}  // namespace ondrel
