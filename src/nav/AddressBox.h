#pragma once

#include <QComboBox>

namespace ondrel {

class PageArea;
class TkrSettings;

// The address bar's box: the typed addresses to choose from, the active page's address, and
// an entered address opened by the page rules (a locked page or the settings send it to a new page).
class TkrURLBox : public QComboBox {
    Q_OBJECT
public:
    TkrURLBox(TkrSettings &settings, PageArea &pages, QWidget *parent = nullptr);

    // Shows the active page's address unless the person is typing in the box.
    void ShowAddress(const QString &address);
    // Opens what the box holds.
    void OpenAddress();

private:
    TkrSettings &m_settings;
    PageArea &m_pages;
    bool m_openPending = false;
    // An entered address stays in the box while the page still shows the address it left.
    QString m_entered;
    QString m_leftAddress;
};

}  // namespace ondrel
