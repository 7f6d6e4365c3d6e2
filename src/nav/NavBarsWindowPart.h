#pragma once

#include "common/WindowPart.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace ondrel {

class HistoryStore;
class OptionsOpener;
class PageArea;
class SidePanel;
class TkrSearchBox;
class TkrSideSearch;
class TkrURLBox;

// The address and search bars in the main window: the address box on its band (completing
// from the history once the window is up) and the search box on its, their commands and
// buttons, the search page of the side panel, and the active page's address and site icon
// shown in the address box.
class NavBarsWindowPart : public QObject, public WindowPart {
    Q_OBJECT
public:
    // languageFolder: where the side search pages of the languages are ("Languages" beside the
    // program); history: what the address box completes from, none: no completions.
    explicit NavBarsWindowPart(QString languageFolder, HistoryStore *history = nullptr, QObject *parent = nullptr);

    void Created(WindowContext &context) override;
    void DeferredStartUp(WindowContext &context) override;
    void LinksTimer(WindowContext &context) override;

    // The options dialog, which the translation menu's "Customize..." opens at its page.
    void setOptionsOpener(OptionsOpener *opener) { m_options = opener; }

    TkrURLBox *addressBox() const;
    TkrSearchBox *searchBox() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createAddressBox(WindowContext &context);
    void createSearchBox(WindowContext &context);
    void installSideSearch(WindowContext &context);
    // The active page's address, unless a person is typing in the box; focusPage: the page
    // takes the input focus (not from the search box).
    void showAddress(const QString &address, bool focusPage);
    void postRefreshFromActivePage();

    QString m_languageFolder;
    HistoryStore *m_history;
    QPointer<QWidget> m_window;
    QPointer<PageArea> m_pages;
    QPointer<TkrURLBox> m_addressBox;
    QPointer<TkrSearchBox> m_searchBox;
    QPointer<SidePanel> m_panel;
    QPointer<TkrSideSearch> m_sideSearch;
    OptionsOpener *m_options = nullptr;
};

}  // namespace ondrel
