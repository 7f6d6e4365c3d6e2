/*
 * Writes and reads the page-state XML document. WritePageState emits the root "urlItem", then
 * "Options" only when download flags are not 0, then the current entry as a "url" element, then
 * the back and forward lists, each a container of "url" elements. ReadPageState walks the stream
 * and tracks element depth. At depth 1 only the root is accepted. At depth 2 the options are read,
 * the current entry is taken, or a list is chosen. At depth 3, "url" elements are appended to the
 * chosen list. Unknown elements are passed over.
 */
#include "PageState.h"

#include <limits>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace ondrel {

namespace {

void writeEntry(QXmlStreamWriter &w, const TravelEntry &entry) {
    w.writeStartElement(QStringLiteral("url"));
    w.writeAttribute(QStringLiteral("URL"), entry.url);
    w.writeAttribute(QStringLiteral("title"), entry.title);
    w.writeEndElement();
}

void writeList(QXmlStreamWriter &w, const QString &name, const QList<TravelEntry> &entries) {
    w.writeStartElement(name);
    for (const TravelEntry &e : entries) writeEntry(w, e);
    w.writeEndElement();
}

template <typename T>
std::optional<T> number(const QXmlStreamAttributes &attributes, const QString &name) {
    if (!attributes.hasAttribute(name)) return std::nullopt;
    bool ok = false;
    const qlonglong v = attributes.value(name).trimmed().toLongLong(&ok);
    // A number its field cannot hold is no number at all, rather than a wrapped one.
    using Limits = std::numeric_limits<T>;
    // The top check goes through quint64 so a signed value is not compared with an unsigned
    // maximum. For quint32, "-1" fails because it is below 0, and "4294967296" fails because it is
    // above 4294967295.
    if (!ok || v < qlonglong(Limits::min()) || (v > 0 && quint64(v) > quint64(Limits::max()))) return std::nullopt;
    return T(v);
}

TravelEntry entryOf(const QXmlStreamAttributes &a) {
    return {a.value(QStringLiteral("URL")).toString(), a.value(QStringLiteral("title")).toString()};
}

}  // namespace

QString WritePageState(const PageStateDocument &document) {
    QString text;
    QXmlStreamWriter w(&text);
    w.writeStartElement(QStringLiteral("urlItem"));
    // Zoom and AutoRefresh are written only with the flags, so when the flags are 0 a read gives
    // back all three options empty.
    if (document.downloadFlags != 0) {
        w.writeStartElement(QStringLiteral("Options"));
        w.writeAttribute(QStringLiteral("Download"), QString::number(document.downloadFlags));
        w.writeAttribute(QStringLiteral("Zoom"), QString::number(document.zoom));
        w.writeAttribute(QStringLiteral("AutoRefresh"), QString::number(document.autoRefresh));
        w.writeEndElement();
    }
    writeEntry(w, document.current);
    writeList(w, QStringLiteral("urlBack"), document.back);
    writeList(w, QStringLiteral("urlForward"), document.forward);
    w.writeEndElement();
    return text;
}

std::optional<ParsedPageState> ReadPageState(const QString &text) {
    QXmlStreamReader r(text);
    ParsedPageState state;
    bool sawRoot = false;
    // Non-null only between the start and end of "urlBack" or "urlForward", so a nested "url"
    // anywhere else is ignored.
    QList<TravelEntry> *list = nullptr;
    int depth = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            ++depth;
            const QStringView name = r.name();
            if (depth == 1) {
                // A root with any other name ends the read at once with nothing.
                if (name != u"urlItem") return std::nullopt;
                sawRoot = true;
            } else if (depth == 2) {
                if (name == u"Options") {
                    state.downloadFlags = number<quint32>(r.attributes(), QStringLiteral("Download"));
                    state.zoom = number<int>(r.attributes(), QStringLiteral("Zoom"));
                    state.autoRefresh = number<int>(r.attributes(), QStringLiteral("AutoRefresh"));
                } else if (name == u"url") {
                    state.current = entryOf(r.attributes());
                } else if (name == u"urlBack") {
                    list = &state.back;
                } else if (name == u"urlForward") {
                    list = &state.forward;
                }
            } else if (depth == 3 && list && name == u"url") {
                list->append(entryOf(r.attributes()));
            }
        } else if (r.isEndElement()) {
            // Leaving any depth-2 element drops the chosen list, so later depth-3 "url" elements
            // go nowhere.
            if (depth == 2) list = nullptr;
            --depth;
        }
    }
    // A cut-off text or an empty one is refused here, not returned half-filled.
    if (r.hasError() || !sawRoot) return std::nullopt;
    return state;
}

}  // namespace ondrel
