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
    // Visibility, sheet and width as stored; the width is handed back for the splitter.
    int ApplyStored(const TkrSettings &settings);
    void Store(TkrSettings &settings) const;

private:
    QTabWidget *m_sheets;
};

}  // namespace ondrel
