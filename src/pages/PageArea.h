#pragma once

#include "pages/PageOpener.h"

#include <QList>
#include <QWidget>

class QMdiArea;
class QTabWidget;
class QWebEngineView;

namespace ondrel {

// The pages of the main window: one engine view per page, shown as tabs or as child windows.
class PageArea : public QWidget, public PageOpener {
    Q_OBJECT
public:
    PageArea(bool childWindows, QWidget *parent = nullptr);
    ~PageArea() override;

    bool OpenPage(const TRichURLList &item, bool activate, LoadKind kind, bool reuseBlankPage) override;
    int OpenPageList(const QList<TRichURLList> &items) override;
    int OpenUrlList(const QStringList &urls) override;
    int PageCount() const override { return int(m_pages.size()); }
    bool IsBlankPage(int index) const override;
    int ActivePageIndex() const override;
    QString SessionText() const override;
    bool IsLoading() const override;
    void DestroyAllPages() override;

    QWebEngineView *activeView() const;
    QWebEngineView *viewAt(int index) const { return m_pages.value(index).view; }
    // The page's address: the engine's once it has one, else the address being opened.
    QString pageUrl(int index) const;
    bool isLocked(int index) const { return m_pages.value(index).locked; }
    void setStopOpening(bool stop) { m_stopOpening = stop; }

Q_SIGNALS:
    // A page's top-level document finished loading.
    void documentComplete(int index, const QString &url);
    void activePageChanged();
    void loadingChanged();

private:
    struct Page {
        QWebEngineView *view = nullptr;
        bool locked = false;
        bool loading = false;
        QString pendingUrl;
    };
    int newPage(bool activate);
    void loadInto(int index, const QString &address);
    int indexOf(const QWebEngineView *view) const;

    QTabWidget *m_tabs = nullptr;
    QMdiArea *m_mdi = nullptr;
    QList<Page> m_pages;
    bool m_stopOpening = false;
};

// The address stored in a page-state text (the "URL" attribute of its "url" element).
QString PageStateAddress(const QString &pageState);
// A minimal page state for an address and title.
QString MakePageState(const QString &url, const QString &title);

}  // namespace ondrel
