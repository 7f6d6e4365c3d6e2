#pragma once

#include <QWidget>

class QTabWidget;

namespace ondrel {

class TkrSettings;

// The side panel left of the pages: its sheets for favorites, search and history.
class SidePanel : public QWidget {
    Q_OBJECT
public:
    enum Sheet { Favorites = 0, Search = 1, History = 2 };

    explicit SidePanel(QWidget *parent = nullptr);

    void ShowSheet(int sheet);
    int CurrentSheet() const;
    // The sheet's page, for the subsystem that fills it.
    QWidget *SheetWidget(int sheet) const;
    // Visibility, sheet and width as stored; the width is handed back for the splitter.
    int ApplyStored(const TkrSettings &settings);
    void Store(TkrSettings &settings) const;

Q_SIGNALS:
    // A sheet came into view (the panel visible and the sheet current).
    void sheetShown(int sheet);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTabWidget *m_sheets;
};

}  // namespace ondrel
