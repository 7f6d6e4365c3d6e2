#pragma once

#include "favorites/EntrySearch.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;

namespace ondrel {

// A side panel sheet's search: the text, "also search in the address", and the list of what
// was found with its menu. It shows results and reports what the person does; the search itself
// and the opening of pages belong to its owner.
class EntrySearchPanel : public QWidget {
    Q_OBJECT
public:
    enum Kind { Favorites, History };
    // Items the list holds beyond the no-result item ask before they all open.
    static constexpr int kOpenAllWithoutAsking = 50;

    explicit EntrySearchPanel(Kind kind, QWidget *parent = nullptr);

    QLineEdit *Edit() const { return m_edit; }
    QCheckBox *InUrl() const { return m_inUrl; }
    QListWidget *List() const { return m_list; }
    QMenu *Menu() const { return m_menu; }

    // Replaces the list by the hits, or by the no-result item when there are none, and selects
    // the search text for the next one.
    void ShowHits(const QList<SearchHit> &hits);
    // The hits listed now (the no-result item is none).
    QList<SearchHit> Hits() const;
    // Greys the items whose address is not available offline.
    void MarkUnavailable();
    // The question asked before many pages open (the count in place of "%s"); yes opens them.
    void SetConfirm(std::function<bool(const QString &question)> confirm) { m_confirm = std::move(confirm); }
    // Texts that no component holds, after a change of language.
    void Retranslate();

Q_SIGNALS:
    void searchRequested(const QString &text, bool inUrl);
    void hitChosen(const ondrel::SearchHit &hit);
    // The address of the item selected or under the pointer (empty for the no-result item, and
    // when the pointer leaves the list with nothing selected).
    void hitSelected(const QString &url);
    void openAllRequested(const QStringList &urls);
    void deleteRequested(const QStringList &urls);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenu();
    void updateMenu();
    void removeWhere(bool unavailable);
    SearchHit hitOf(const QListWidgetItem *item) const;

    Kind m_kind;
    QLabel *m_label;
    QLineEdit *m_edit;
    QCheckBox *m_inUrl;
    QListWidget *m_list;
    QMenu *m_menu;
    struct MenuItems {
        QAction *openAll = nullptr;
        QAction *copyUrl = nullptr;
        QAction *copyTitle = nullptr;
        QAction *removeUnavailable = nullptr;
        QAction *removeAvailable = nullptr;
        QAction *clear = nullptr;
        QAction *deleteSelected = nullptr;
        QAction *deleteAll = nullptr;
    } m_items;
    std::function<bool(const QString &)> m_confirm;
};

}  // namespace ondrel
