#pragma once

#include <QLineEdit>

namespace ondrel {

class PageArea;
class TkrSettings;

// The search bar's box: the entered words are searched on the vendor's search server.
class TkrSearchBox : public QLineEdit {
    Q_OBJECT
public:
    TkrSearchBox(TkrSettings &settings, PageArea &pages, QWidget *parent = nullptr);

    void Search();

private:
    TkrSettings &m_settings;
    PageArea &m_pages;
};

}  // namespace ondrel
