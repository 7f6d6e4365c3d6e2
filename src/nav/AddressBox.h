#pragma once

#include "history/UrlSuggestions.h"

#include <QComboBox>
#include <QPoint>
#include <QPointer>

#include <functional>

class QAction;
class QMimeData;
class QListWidget;
class QMenu;
class QToolButton;

namespace ondrel {

class HistoryStore;
class PageArea;
class SuggestionDelegate;
class TkrSettings;

// The address bar's box: the typed addresses (newest first), the active page's address with
// its icon, the conversion of a typed text into an address (modifier keys complete a host name,
// a single word is searched), and the opening of the entered address by the page rules. While
// the person types, a list below suggests typed addresses and history entries, and the best
// address is completed inline.
class TkrURLBox : public QComboBox {
    Q_OBJECT
public:
    enum class IconKind { Html, Folder, File };

    TkrURLBox(TkrSettings &settings, PageArea &pages, QWidget *parent = nullptr);
    // What the translation menu's "Customize..." entry runs; until given, the entry is disabled.
    void SetTranslationCustomizer(std::function<void()> customize);

    // The address to open for a typed text with these modifier keys held.
    static QString AddressToURL(const QString &text, Qt::KeyboardModifiers modifiers, const TkrSettings &settings);
    // Which icon an address gets: "\\" and web addresses the page icon, an existing folder the
    // folder's, another existing file the file's.
    static IconKind IconKindOf(const QString &text);
    static QIcon IconOf(const QString &text);

    // The history the suggestions come from; none: typed addresses only.
    void SetHistory(HistoryStore *history);

    // Shows the active page's address unless the person is typing in the box.
    void ShowAddress(const QString &address);
    // The shown page's own icon (null for none): it stands before the address until the text
    // changes.
    void ShowPageIcon(const QIcon &icon);
    QIcon ShownIcon() const;
    // Opens the text in the active page or a new one (a locked page, or the setting for new
    // pages, sends it to a new page unless the active page is an idle blank page).
    void OpenAddress(const QString &text);
    // Enter: converts the text with the modifier keys, records and opens it.
    void Enter(Qt::KeyboardModifiers modifiers);
    // Moves the text to the top of the typed addresses (inserting it when new) and stores it.
    void AddToHistory(const QString &text);
    QString lastAccepted() const { return m_lastAccepted; }
    // The address that translates `text` through a translation service's template: a blank
    // page gives the service itself, the cancelled-navigation page the address that failed.
    static QString TranslationAddress(const QString &text, const QString &serviceTemplate);
    // A translation menu entry: translates the box's address, or the active page's.
    void TranslatePage(const QString &serviceTemplate);
    // The Go button's menu of translation services, rebuilt when the list changed.
    QMenu *translationMenu() const { return m_translationMenu; }
    // What is dropped on the box: addresses are recorded and opened, a text becomes the
    // box's text; false when nothing was taken.
    bool DropData(const QMimeData *data);

    QAction *goAction() const { return m_go; }
    QAction *focusAction() const { return m_focus; }
    // Switches whether addresses entered in the box open in a new page.
    QAction *newTabAction() const { return m_addressesInNewTab; }
    // Fills the translation menu from the services list when that list changed: a "-" entry
    // is a separator; the customize entry closes the menu.
    void rebuildTranslationMenu();
    void showPopup() override;
    QListWidget *suggestionList() const { return m_list; }
    // Runs the drag of the page's address out of the icon (a QDrag by default).
    std::function<void(QMimeData *)> runDrag;

Q_SIGNALS:
    void urlSelected(const QString &text);
    // The page's icon was dragged out of the box.
    void iconDragBegin();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool editKey(QKeyEvent *event);
    bool suggestionKey(QKeyEvent *event);
    void onTextEdited(const QString &text);
    void onTextChanged(const QString &text);
    void showSuggestions(const QString &text);
    void placeSuggestions();
    void hideSuggestions();
    void takeSuggestion(int row);
    void deleteSuggestion(int row);
    void accept(const QString &text);
    void go();
    void startIconDrag();

    TkrSettings &m_settings;
    PageArea &m_pages;
    // An entered address stays in the box while the page still shows the address it left.
    QString m_entered;
    QString m_leftAddress;
    QPointer<HistoryStore> m_history;
    UrlSuggestions m_suggestions;
    QListWidget *m_list = nullptr;
    SuggestionDelegate *m_delegate = nullptr;
    QAction *m_icon = nullptr;
    QIcon m_pageIcon;
    QString m_pageIconText;  // the text the page's icon belongs to
    QAction *m_go = nullptr;
    QAction *m_focus = nullptr;
    QMenu *m_translationMenu = nullptr;
    QAction *m_customizeTranslation = nullptr;
    QAction *m_addressesInNewTab = nullptr;
    QString m_lastAccepted;
    QString m_typed;  // the text as typed, before inline completion
    QPoint m_pressAt;
    bool m_pressed = false;
    bool m_dragStarted = false;
    bool m_deleting = false;  // the last key deleted: no inline completion
};

}  // namespace ondrel
