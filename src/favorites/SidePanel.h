#pragma once

#include <QWidget>

class QTabWidget;
class QToolButton;

namespace ondrel {

class TkrSettings;

// The side panel left of the pages: its sheets for favorites, search and history.
class SidePanel : public QWidget {
    Q_OBJECT
public:
    enum Sheet { Favorites = 0, Search = 1, History = 2 };

    explicit SidePanel(QWidget *parent = nullptr);

    void ShowSheet(int sheet);
    // A sheet's command: shows the panel on that sheet when it is hidden, hides it when that
    // sheet is showing, else switches to the sheet; the sheet in view gets the focus.
    void ToggleSheet(int sheet);
    // Whether the panel shows this sheet now (for the commands' checks).
    bool IsSheetShown(int sheet) const { return !isHidden() && CurrentSheet() == sheet; }
    int CurrentSheet() const;
    // The sheet's page, for the subsystem that fills it.
    QWidget *SheetWidget(int sheet) const;
    // Visibility, sheet and width as stored; the width is handed back for the splitter.
    int ApplyStored(const TkrSettings &settings);
    void Store(TkrSettings &settings) const;

Q_SIGNALS:
    // A sheet came into view (the panel visible and the sheet current).
    void sheetShown(int sheet);
    // The panel was shown or hidden, or another sheet came up: the commands' checks follow.
    void stateChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void focusSheet();

    QTabWidget *m_sheets;
    QList<QToolButton *> m_closeButtons;  // one per sheet, in the corner while its sheet shows
};

}  // namespace ondrel
