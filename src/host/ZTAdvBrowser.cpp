#include "ZTWebBrowser.h"

#include "host/PageState.h"
#include "host/QtWebEngine.h"
#include "nav/StringFunctions.h"
#include "nav/UrlFunctions.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

namespace ondrel {

namespace {

// The icon the document announces: its first "shortcut icon" link, else its first link whose
// rel names "icon" among its words (as today's pages write it), else the site's own.
QString shortcutIconOf(const QList<LinkElement> &links) {
    const auto namesIcon = [](const LinkElement &link) {
        const QStringList words = link.rel.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return std::any_of(words.begin(), words.end(), [](const QString &w) { return SameTextWestern(w.trimmed(), u"icon"); });
    };
    for (const LinkElement &link : links)
        if (SameTextWestern(link.rel, u"shortcut icon")) return link.href;
    for (const LinkElement &link : links)
        if (!link.href.isEmpty() && namesIcon(link)) return link.href;
    return TZTAdvBrowser::kDefaultFavIcon;
}

// The kinds of feed a page may announce: RSS (and RDF) and Atom.
bool isFeedLink(const LinkElement &link) {
    return SameTextWestern(link.type, u"application/rss+xml") || SameTextWestern(link.type, u"application/atom+xml");
}

QString titleOrUrl(const TravelEntry &e) { return e.title.isEmpty() ? e.url : e.title; }

QList<TravelEntry> withTitles(QList<TravelEntry> entries) {
    QList<TravelEntry> out;
    for (TravelEntry &e : entries) {
        if (e.url.isEmpty()) continue;
        e.title = titleOrUrl(e);
        out.append(e);
    }
    return out;
}

}  // namespace

TZTAdvBrowser::TZTAdvBrowser(QWidget *parent, WebEngine *engine, QWebEngineProfile *profile)
    : TZTCustomWB(parent, engine, profile) {}

TZTAdvBrowser::~TZTAdvBrowser() {
    m_destroying = true;
    if (m_refreshTimer) m_refreshTimer->stop();
}

// ---- zoom, text size, refresh ----

void TZTAdvBrowser::SetZoom(int percent) {
    m_zoom = qBound(kMinZoom, percent, kMaxZoom);
    if (HasDocument()) applyZoom();
}

void TZTAdvBrowser::applyZoom() { ExecWB(WebEngine::CmdOpticalZoom, 2, m_zoom); }

int TZTAdvBrowser::TextSize() const {
    const QVariant size = Engine()->ExecWB(WebEngine::CmdTextSize, 2);
    return size.isValid() ? size.toInt() : 2;
}

void TZTAdvBrowser::SetTextSize(int step) { ExecWB(WebEngine::CmdTextSize, 2, qBound(0, step, 4)); }

int TZTAdvBrowser::AutoRefreshInterval() const {
    return m_refreshTimer && m_refreshTimer->isActive() ? m_refreshTimer->interval() : 0;
}

void TZTAdvBrowser::SetAutoRefreshInterval(int milliseconds) {
    if (milliseconds <= 0) {
        delete m_refreshTimer;
        m_refreshTimer = nullptr;
        return;
    }
    if (!m_refreshTimer) {
        m_refreshTimer = new QTimer(this);
        connect(m_refreshTimer, &QTimer::timeout, this, [this] {
            if (!m_destroying) Refresh();
        });
    }
    m_refreshTimer->start(qMax(milliseconds, kMinRefreshMs));
}

void TZTAdvBrowser::InheritFrom(const TZTAdvBrowser &source, bool withDownloadOptions) {
    SetZoom(source.Zoom());
    if (withDownloadOptions) SetDownloadOptions(source.DownloadOptions());
}

// ---- navigation events ----

void TZTAdvBrowser::DoTitleChange(const QString &title) {
    const QString before = LastTitle();
    TZTCustomWB::DoTitleChange(title);
    // Once the document is complete its own icon stands; a title that a script changes later
    // does not reset it to the site's icon.
    if (!m_destroying && LastTitle() != before) considerFavIcon(m_documentIcon);
}

void TZTAdvBrowser::DoBeforeNavigate(BeforeNavigateEvent &event) {
    TZTCustomWB::DoBeforeNavigate(event);
    if (!event.topLevel || m_destroying) return;
    // Input over the old document says nothing about what the new one asks for.
    RecentInputRecord().clear();
    m_convertedFeed = false;
    if (event.cancel) return;
    // A converted feed is shown without scripts; the next document gets the page's own options.
    if (m_scriptsHeldOff) {
        m_scriptsHeldOff = false;
        ApplyDownloadOptions();
    }
    m_documentIcon = kDefaultFavIcon;
    m_snapshot = {};
    ++m_document;
    if (OnRSSFeedDiscovery) {
        m_feedFound = false;
        OnRSSFeedDiscovery(this, false);
    }
}

void TZTAdvBrowser::DoDocumentComplete(bool topLevel, const QString &url) {
    TZTCustomWB::DoDocumentComplete(topLevel, url);
    if (m_destroying) return;
    if (!topLevel) {
        // A frame's own document is not read: the top document's links stand for it.
        considerFavIcon(shortcutIconOf(m_snapshot.links));
        return;
    }
    if (m_zoom != 100) applyZoom();
    QPointer<TZTAdvBrowser> self(this);
    Engine()->QueryDocument([self](const DocumentSnapshot &snapshot) {
        if (self && !self->m_destroying) self->onSnapshot(snapshot);
    });
}

void TZTAdvBrowser::onSnapshot(const DocumentSnapshot &snapshot) {
    m_snapshot = snapshot;
    m_documentIcon = shortcutIconOf(snapshot.links);
    considerFavIcon(m_documentIcon);
    discoverFeeds();
    showFeedAsPage();
}

// ---- favicon ----

void TZTAdvBrowser::considerFavIcon(const QString &candidate) {
    const UrlResult resolved = ResolveAgainstPage(CurrentURL(), candidate);
    if (!resolved.ok) {
        // Not a web page (or no address): a held icon goes.
        if (!m_favIcon.isNull() || !m_favIconUrl.isEmpty()) {
            m_favIcon = QIcon();
            m_favIconUrl.clear();
            if (OnFavIconChanged) OnFavIconChanged(this, m_favIcon);
        }
        return;
    }
    if (resolved.value == m_favIconUrl) return;
    m_favIconUrl = resolved.value;
    if (m_favIconStarter) m_favIconStarter(m_favIconUrl, CurrentURL(), this);
}

void TZTAdvBrowser::ShowKeptIcon(const QIcon &icon) {
    if (icon.isNull() || !m_favIconUrl.isEmpty()) return;
    m_favIcon = icon;
    if (OnFavIconChanged) OnFavIconChanged(this, m_favIcon);
}

void TZTAdvBrowser::FavIconReply(const QImage &icon, const QString &address) {
    if (m_destroying || address != m_favIconUrl) return;
    m_favIcon = icon.isNull() ? QIcon() : QIcon(QPixmap::fromImage(icon));
    if (OnFavIconChanged) OnFavIconChanged(this, m_favIcon);
}

// ---- feeds ----

void TZTAdvBrowser::discoverFeeds() {
    if (m_feedFound) return;
    for (const LinkElement &link : m_snapshot.links) {
        if (isFeedLink(link)) {
            m_feedFound = true;
            if (OnRSSFeedDiscovery) OnRSSFeedDiscovery(this, true);
            return;
        }
    }
}

int TZTAdvBrowser::GetFeedLinks(QList<TRSSItem> &items) const {
    int added = 0;
    const QString base = LocationURL();
    for (const LinkElement &link : m_snapshot.links) {
        if (!isFeedLink(link) || !link.hasHref) continue;
        const UrlResult resolved = CombineURL(base, link.href);
        items.append({link.title.isEmpty() ? link.href : link.title, resolved.ok ? resolved.value : link.href});
        ++added;
    }
    return added;
}

void TZTAdvBrowser::showFeedAsPage() {
    if (!m_snapshot.rawXml || IsAboutURL(m_snapshot.url) || !m_feedGenerator) return;
    // The text goes with a declaration of the encoding the engine read it in, so that the reader
    // refuses a feed whose encoding can carry markup in disguise, as it does for files.
    static const QRegularExpression encodingName(QStringLiteral("^[A-Za-z0-9._:-]{1,40}$"));
    const QString declaration = encodingName.match(m_snapshot.charset).hasMatch()
                                    ? QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(m_snapshot.charset)
                                    : QString();
    // Reading a big feed and making its page take a while: the generator may do it on a worker
    // thread. The page goes only to the document it was made of.
    const quint64 document = m_document;
    m_feedGenerator->GenerateFeedPageLater(declaration, m_snapshot.xmlText, 4, this, [this, document](const QString &page) {
        if (!page.isEmpty()) sendFeedPage({page, document, ++m_feedPages});
    });
}

// The generated page replaces the shown document's root, an XML tree view or plain text alike.
// It reaches the document in parts, one per turn of the event loop: a page of megabytes handed
// to the engine at once would hold up this thread. The parts wait in the program's own world of
// the document, under a name of this conversion, and the last one puts them together only when
// all of them arrived.
void TZTAdvBrowser::sendFeedPage(FeedPageParts parts) {
    if (m_destroying || parts.document != m_document) return;
    const QString &page = parts.page;
    qsizetype length = qMin(kFeedPagePart, page.size() - parts.from);
    // A character written as two never goes half in one part.
    if (parts.from + length < page.size() && page.at(parts.from + length - 1).isHighSurrogate()) ++length;
    const QString part =
        QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{page.mid(parts.from, length)}).toJson(QJsonDocument::Compact));
    const QString received = QStringLiteral("window.ondrelFeedPage%1").arg(parts.conversion);
    parts.from += length;
    ++parts.sent;
    if (parts.from < page.size()) {
        Engine()->RunIsolatedScript(QStringLiteral("(%1 = %1 || []).push(...%2);").arg(received, part));
        QTimer::singleShot(0, this, [this, parts = std::move(parts)] { sendFeedPage(parts); });
        return;
    }
    // Whatever a feed carries, nothing in the generated page runs.
    Engine()->SetScriptsEnabled(false);
    m_scriptsHeldOff = true;
    Engine()->RunIsolatedScript(QStringLiteral("(function(p, count){ if (p.length !== count) return false;"
                                               " var d = new DOMParser().parseFromString(p.join(''), 'text/html');"
                                               " var root = document.importNode(d.documentElement, true);"
                                               " document.replaceChild(root, document.documentElement); return true; })"
                                               "((%1 || []).concat(%2), %3); delete %1;")
                                    .arg(received, part, QString::number(parts.sent)));
    m_convertedFeed = true;
}

bool TZTAdvBrowser::RefreshHook() {
    if (!m_convertedFeed) return false;
    // A plain reload would show the raw XML again.
    Navigate(CurrentURL());
    return true;
}

// ---- page state ----

QString TZTAdvBrowser::SavePageState(bool *ok) const {
    PageStateDocument doc;
    doc.downloadFlags = DownloadControlFlags();
    doc.zoom = m_zoom;
    doc.autoRefresh = AutoRefreshInterval();
    doc.current = {CurrentURL(), LastTitle()};
    doc.back = Engine()->BackEntries();
    doc.forward = Engine()->ForwardEntries();
    if (ok) *ok = !doc.current.url.isEmpty() || !doc.back.isEmpty() || !doc.forward.isEmpty();
    if (m_savedStateText.isEmpty() || !(doc == m_savedState)) {
        m_savedStateText = WritePageState(doc);
        m_savedState = std::move(doc);
    }
    return m_savedStateText;
}

bool TZTAdvBrowser::OpenPageState(const QString &text) {
    const std::optional<ParsedPageState> state = ReadPageState(text);
    if (!state) return false;
    if (state->downloadFlags) SetDownloadOptions(DownloadOptionsFromFlags(*state->downloadFlags));
    if (state->zoom) SetZoom(*state->zoom);
    if (state->autoRefresh) SetAutoRefreshInterval(*state->autoRefresh);
    const TravelEntry current = state->current;
    if (current.url.isEmpty()) return false;
    // The whole travel log is streamed in and only the current entry loads; when the engine
    // cannot take a stream, the address alone is loaded.
    const bool rebuilt =
        Engine()->RebuildTravelLog(withTitles(state->back), {current.url, titleOrUrl(current)}, withTitles(state->forward));
    if (!rebuilt) Navigate(current.url);
    return true;
}

// ---- encoding, printing, source ----

void TZTAdvBrowser::SetCharset(const QString &charset) {
    Engine()->SetDefaultCharset(SameTextWestern(charset, u"_autodetect_all") ? QString() : charset);
    Refresh2(1);
}

bool TZTAdvBrowser::PrintPage() {
    auto *engine = qobject_cast<QtWebEngine *>(Engine());
    if (!engine || !HasDocument()) return false;
    QPrintDialog dialog(engine->printer(), this);
    if (dialog.exec() != QDialog::Accepted) return false;
    return engine->PrintTo(engine->printer());
}

bool TZTAdvBrowser::PrintPage(QPrinter *printer) {
    auto *engine = qobject_cast<QtWebEngine *>(Engine());
    return engine && HasDocument() && engine->PrintTo(printer);
}

QPrinter *TZTAdvBrowser::PagePrinter() {
    auto *engine = qobject_cast<QtWebEngine *>(Engine());
    return engine ? engine->printer() : nullptr;
}

QPrinter *TZTAdvBrowser::ProgramPrinter() { return QtWebEngine::printer(); }

void TZTAdvBrowser::PrintPreview() { ExecWB(WebEngine::CmdPrintPreview, 0); }

void TZTAdvBrowser::PageSetup() { ExecWB(WebEngine::CmdPageSetup, 0); }

void TZTAdvBrowser::ViewSource() {
    if (auto *engine = qobject_cast<QtWebEngine *>(Engine())) engine->ViewSource();
}

}  // namespace ondrel
