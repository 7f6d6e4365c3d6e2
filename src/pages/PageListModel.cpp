/*
 * Keeps the ordered page records, whose positions are the tab indices, together with the active
 * index, and reports each change through the one changed signal carrying a PageChange. insert,
 * remove and move shift m_active so it keeps pointing at the same record. setActive, setTabText,
 * setMark, setSleep and setKeepAwake notify only on a real change, while setImage and iconChanged
 * always do. Closing goes through approveClose, which may count a blocked pop-up and ask through
 * Questions before a locked page closes.
 */
#include "PageListModel.h"

#include "PageRules.h"
#include "dialogs/Questions.h"
#include "host/ZTWebBrowser.h"
#include "i18n/Messages.h"
#include "nav/UrlFunctions.h"
#include "settings/TkrSettings.h"

namespace ondrel {

QString AddressOf(const TPageRec &page) {
    // Before the engine knows an address, CurrentURL is empty, and the address being opened stands
    // in.
    const QString url = page.Browser->CurrentURL();
    return url.isEmpty() ? page.openingAddress : url;
}

bool PageAvailableOffline(const TPageRec &page) {
    // A page that completed without an error holds its document in the engine's cache.
    return IsAvailableOffline(AddressOf(page)) || (page.topComplete && page.NavigateErrorCode == 0);
}

QString ReadableAddress(const QString &url) {
    // The scheme check ignores case, and any other address is returned unchanged.
    if (url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) return FileURLToPath(url);
    return url;
}

PageListModel::PageListModel(TkrSettings &settings, Questions &questions, QObject *parent)
    : QObject(parent), m_settings(settings), m_questions(questions) {
    // Registering the type lets PageChange travel through queued signal connections.
    qRegisterMetaType<PageChange>();
}

// Out-of-range indices, including -1 from indexOf, give null, so recordOf can chain
// at(indexOf(...)) safely.
TPageRec *PageListModel::at(int index) const { return index >= 0 && index < count() ? m_pages[size_t(index)].get() : nullptr; }

TkrWebBrowser *PageListModel::browserAt(int index) const {
    const TPageRec *record = at(index);
    return record ? record->Browser : nullptr;
}

// A linear search; a null or unknown browser gives -1.
int PageListModel::indexOf(const TkrWebBrowser *browser) const {
    if (!browser) return -1;
    for (int i = 0; i < count(); ++i)
        if (m_pages[size_t(i)]->Browser == browser) return i;
    return -1;
}

void PageListModel::notify(PageChange::Kind kind, int index, int from, PageChange::Fields fields) {
    Q_EMIT changed(PageChange{kind, index, from, fields});
}

int PageListModel::insert(std::unique_ptr<TPageRec> record, int requestedPosition, bool activate) {
    // The count passed is the one after insertion.
    const int index = NewTabIndex(m_settings.CreateBeside(), count() + 1, m_active, requestedPosition);
    m_pages.insert(m_pages.begin() + index, std::move(record));
    // Keeps the active page the same. For example, with active 2 and an insert at 1, active
    // becomes 3.
    if (m_active >= index) ++m_active;
    notify(PageChange::Inserted, index);
    // Observers see the insertion before the activation. The first page becomes active because
    // m_active is still -1.
    if (activate || m_active < 0) setActive(index);
    return index;
}

std::unique_ptr<TPageRec> PageListModel::remove(int index) {
    if (!at(index)) return nullptr;
    if (index == m_active && count() > 1) setActive(TabActivatedAfterClose(m_settings.ActivePrevious(), index, count()));
    std::unique_ptr<TPageRec> record = std::move(m_pages[size_t(index)]);
    m_pages.erase(m_pages.begin() + index);
    if (m_active > index) --m_active;
    else if (m_active == index) m_active = -1;
    notify(PageChange::Removed, index);
    return record;
}

void PageListModel::move(int from, int to) {
    if (!at(from) || !at(to) || from == to) return;
    std::unique_ptr<TPageRec> record = std::move(m_pages[size_t(from)]);
    m_pages.erase(m_pages.begin() + from);
    m_pages.insert(m_pages.begin() + to, std::move(record));
    // Pages between the two positions shift by one. For example, moving 0 to 2 with active 1 gives
    // active 0, and moving 3 to 1 with active 2 gives active 3.
    if (m_active == from) m_active = to;
    else if (from < m_active && to >= m_active) --m_active;
    else if (from > m_active && to <= m_active) ++m_active;
    notify(PageChange::Moved, to, from);
}

void PageListModel::setActive(int index) {
    if (!at(index) || index == m_active) return;
    m_active = index;
    notify(PageChange::Activated, index);
}

void PageListModel::setTabText(int index, const QString &text) {
    TPageRec *record = at(index);
    if (!record || record->tabText == text) return;
    record->tabText = text;
    notify(PageChange::Content, index, -1, PageChange::TabText);
}

void PageListModel::setImage(int index, int image) {
    TPageRec *record = at(index);
    if (!record) return;
    // Notifies even when the image is unchanged.
    record->imageIndex = image;
    notify(PageChange::Content, index, -1, PageChange::State | PageChange::Icon);
}

void PageListModel::setMark(int index, int color) {
    TPageRec *record = at(index);
    if (!record || record->markColor == color) return;
    // Any negative colour is stored as -1, meaning no mark.
    record->markColor = color < 0 ? -1 : color;
    notify(PageChange::Content, index, -1, PageChange::Mark);
}

void PageListModel::setSleep(int index, PageSleep sleep) {
    TPageRec *record = at(index);
    if (!record || record->sleep == sleep) return;
    record->sleep = sleep;
    notify(PageChange::Content, index, -1, PageChange::Sleep);
}

void PageListModel::setKeepAwake(int index, bool keep) {
    TPageRec *record = at(index);
    if (!record || record->keepAwake == keep) return;
    record->keepAwake = keep;
    // Keep-awake changes are reported as the Sleep field.
    notify(PageChange::Content, index, -1, PageChange::Sleep);
}

void PageListModel::iconChanged(int index) {
    if (at(index)) notify(PageChange::Content, index, -1, PageChange::Icon);
}

bool PageListModel::isLocked(int index) const {
    const TPageRec *record = at(index);
    // A page is locked exactly when its state gauge shows the locked image.
    return record && record->imageIndex == kImageLocked;
}

void PageListModel::countBlockedPopup() { m_settings.SetPopupsBlocked(m_settings.PopupsBlocked() + 1); }

bool PageListModel::approveClose(int index, CloseMode mode) {
    if (!at(index)) return false;
    if (mode == CloseMode::CountBlockedPopup) countBlockedPopup();
    // The question is asked only in AskIfLocked mode with the setting on. Every other mode allows
    // the close.
    if (mode == CloseMode::AskIfLocked && m_settings.ConfirmCloseLocked()) return askCloseLocked(index);
    return true;
}

bool PageListModel::askCloseLocked(int index) {
    const TPageRec *record = at(index);
    // An unknown index gives false; an unlocked page gives true without asking.
    if (!record || !isLocked(index)) return record != nullptr;
    const TkrWebBrowser *browser = record->Browser;
    const QString text =
        browser->LastTitle() + QLatin1Char('\n') + browser->CurrentURL() + QStringLiteral("\n\n") + Msg("CKR_CloseLockPage");
    return m_questions.AskYesNo(QStringLiteral("Ondrel"), text, true);
}

}  // namespace ondrel
