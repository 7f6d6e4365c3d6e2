#include "HistoryWindowPart.h"

#include "HistoryStore.h"
#include "host/ZTWebBrowser.h"
#include "pages/PageArea.h"

#include <QMainWindow>

namespace ondrel {

HistoryWindowPart::HistoryWindowPart(HistoryStore &store, QObject *parent) : QObject(parent), m_store(store) {}

void HistoryWindowPart::Created(WindowContext &context) {
    PageArea *pages = &context.pages;
    // The engine reports a failed load just after its error page completes: the visit is
    // judged once that report had its chance.
    connect(
        pages, &PageArea::documentComplete, this,
        [this, pages](int index, const QString &url) {
            const TPageRec *rec = pages->PageAt(index);
            if (!rec || !rec->Browser || rec->NavigateErrorCode != 0 || rec->Browser->LocationURL() != url) return;
            m_store.RecordVisit(url, rec->Browser->Engine()->LocationName());
        },
        Qt::QueuedConnection);
    connect(pages, &PageArea::pageTitleChanged, this, [this, pages](int index, const QString &title) {
        if (const TPageRec *rec = pages->PageAt(index); rec && rec->Browser) m_store.SetTitle(rec->Browser->LocationURL(), title);
    });
}

}  // namespace ondrel
