#include "PageArea.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace ondrel {

QString PageStateAddress(const QString &pageState) {
    QXmlStreamReader reader(pageState);
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("url")) return reader.attributes().value(QLatin1String("URL")).toString();
        if (reader.name() != QLatin1String("urlItem")) reader.skipCurrentElement();
    }
    return QString();
}

QString MakePageState(const QString &url, const QString &title) {
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("urlItem"));
    writer.writeStartElement(QStringLiteral("url"));
    writer.writeAttribute(QStringLiteral("URL"), url);
    writer.writeAttribute(QStringLiteral("title"), title);
    writer.writeEndElement();
    writer.writeEndElement();
    return text;
}

PageArea::PageArea(bool childWindows, QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (childWindows) {
        m_mdi = new QMdiArea(this);
        m_mdi->setObjectName(QStringLiteral("mdiPages"));
        layout->addWidget(m_mdi);
        connect(m_mdi, &QMdiArea::subWindowActivated, this, &PageArea::activePageChanged);
    } else {
        m_tabs = new QTabWidget(this);
        m_tabs->setObjectName(QStringLiteral("pgcWebBrowser"));
        m_tabs->setDocumentMode(true);
        layout->addWidget(m_tabs);
        connect(m_tabs, &QTabWidget::currentChanged, this, &PageArea::activePageChanged);
    }
}

PageArea::~PageArea() { DestroyAllPages(); }

int PageArea::indexOf(const QWebEngineView *view) const {
    for (int i = 0; i < m_pages.size(); ++i)
        if (m_pages.at(i).view == view) return i;
    return -1;
}

int PageArea::newPage(bool activate) {
    auto *view = new QWebEngineView;
    m_pages.append({view, false, false});
    connect(view, &QWebEngineView::loadStarted, this, [this, view] {
        if (const int i = indexOf(view); i >= 0) m_pages[i].loading = true;
        Q_EMIT loadingChanged();
    });
    connect(view, &QWebEngineView::urlChanged, this, [this, view] {
        if (view == activeView()) Q_EMIT activePageChanged();
    });
    connect(view, &QWebEngineView::loadFinished, this, [this, view](bool) {
        const int i = indexOf(view);
        if (i < 0) return;
        m_pages[i].loading = false;
        Q_EMIT documentComplete(i, view->url().toString());
        Q_EMIT loadingChanged();
    });
    if (m_tabs) {
        connect(view, &QWebEngineView::titleChanged, this, [this, view](const QString &title) {
            if (const int i = m_tabs->indexOf(view); i >= 0) m_tabs->setTabText(i, title.isEmpty() ? tr("(Untitled)") : title);
        });
        const int tab = m_tabs->addTab(view, tr("(Untitled)"));
        if (activate || m_tabs->count() == 1) m_tabs->setCurrentIndex(tab);
    } else {
        QMdiSubWindow *window = m_mdi->addSubWindow(view);
        connect(view, &QWebEngineView::titleChanged, window, &QWidget::setWindowTitle);
        window->setWindowTitle(tr("(Untitled)"));
        window->showMaximized();
        if (activate || m_mdi->subWindowList().size() == 1) m_mdi->setActiveSubWindow(window);
        else if (QMdiSubWindow *active = m_mdi->activeSubWindow()) m_mdi->setActiveSubWindow(active);
    }
    return int(m_pages.size()) - 1;
}

void PageArea::loadInto(int index, const QString &address) {
    QString target = address;
    if (target.startsWith(QLatin1Char('*'))) {
        target.remove(0, 1);
        m_pages[index].locked = true;
    }
    QUrl url = QUrl::fromUserInput(target);
    if (!url.isValid()) url = QUrl(QStringLiteral("about:blank"));
    m_pages[index].pendingUrl = url.toString();
    m_pages[index].loading = true;
    m_pages[index].view->load(url);
}

bool PageArea::OpenPage(const TRichURLList &item, bool activate, LoadKind kind, bool reuseBlankPage) {
    const QString address = kind == LoadKind::Restore && !item.pageState.isEmpty() ? PageStateAddress(item.pageState)
                                                                                     : item.url;
    if (address.isEmpty()) return false;
    int index = ActivePageIndex();
    if (!(reuseBlankPage && index >= 0 && IsBlankPage(index))) index = newPage(activate);
    loadInto(index, address);
    return true;
}

int PageArea::OpenPageList(const QList<TRichURLList> &items) {
    int opened = 0;
    for (const TRichURLList &item : items) {
        if (m_stopOpening) break;
        const LoadKind kind = item.pageState.isEmpty() ? LoadKind::Navigate : LoadKind::Restore;
        if (OpenPage(item, opened == 0, kind, false)) ++opened;
    }
    return opened;
}

int PageArea::OpenUrlList(const QStringList &urls) {
    QList<TRichURLList> items;
    for (const QString &url : urls) items.append({QString(), url, QString()});
    return OpenPageList(items);
}

QString PageArea::pageUrl(int index) const {
    if (index < 0 || index >= m_pages.size()) return QString();
    const QString url = m_pages.at(index).view->url().toString();
    return url.isEmpty() ? m_pages.at(index).pendingUrl : url;
}

bool PageArea::IsBlankPage(int index) const {
    if (index < 0 || index >= m_pages.size()) return false;
    const QString url = pageUrl(index);
    return url.isEmpty() || url == QLatin1String("about:blank");
}

int PageArea::ActivePageIndex() const {
    if (m_tabs) return m_tabs->currentIndex() >= 0 ? indexOf(qobject_cast<QWebEngineView *>(m_tabs->currentWidget())) : -1;
    QMdiSubWindow *active = m_mdi->activeSubWindow();
    return active ? indexOf(qobject_cast<QWebEngineView *>(active->widget())) : (m_pages.isEmpty() ? -1 : 0);
}

QWebEngineView *PageArea::activeView() const { return viewAt(ActivePageIndex()); }

QString PageArea::SessionText() const {
    QString text;
    for (int i = 0; i < m_pages.size(); ++i) {
        const QString url = pageUrl(i);
        if (url.isEmpty()) continue;
        text += MakePageState(url, m_pages.at(i).view->title());
    }
    return text;
}

bool PageArea::IsLoading() const {
    return std::any_of(m_pages.begin(), m_pages.end(), [](const Page &page) { return page.loading; });
}

void PageArea::DestroyAllPages() {
    while (!m_pages.isEmpty()) {
        Page page = m_pages.takeLast();
        page.view->disconnect(this);
        if (m_mdi) {
            for (QMdiSubWindow *window : m_mdi->subWindowList())
                if (window->widget() == page.view) delete window;
        } else {
            delete page.view;
        }
    }
}

}  // namespace ondrel
