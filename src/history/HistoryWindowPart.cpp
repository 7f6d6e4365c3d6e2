#include "HistoryWindowPart.h"

#include "HistoryStore.h"
#include "host/ZTWebBrowser.h"
#include "nav/AddressBox.h"
#include "pages/PageArea.h"

#include <QMainWindow>

namespace ondrel {

HistoryWindowPart::HistoryWindowPart(HistoryStore &store, QObject *parent) : QObject(parent), m_store(store) {}

void HistoryWindowPart::LinksTimer(WindowContext &context) {
    // Indexing a long history takes a moment: done once the window is up, not before.
    if (auto *box = context.window.findChild<TkrURLBox *>(QStringLiteral("cbURL"))) box->SetHistory(&m_store);
}

void HistoryWindowPart::Created(WindowContext &context) {
    auto *pages = dynamic_cast<PageArea *>(&context.pages);
    if (!pages) return;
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
