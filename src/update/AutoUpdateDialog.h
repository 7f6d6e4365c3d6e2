#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace ondrel {

class PageArea;
class TkrWebBrowser;

// The update dialog: the vendor's page about the new version (or about having none) under the
// title "What's New". Windows the page opens become pages of the main window.
class TFrmAutoUpdate : public QDialog {
    Q_OBJECT
public:
    TFrmAutoUpdate(PageArea &pages, const QString &languagePath, QWidget *parent);

    void ShowPage(const QString &address);
    TkrWebBrowser *browser() const { return m_browser; }

private:
    QLabel *m_title = nullptr;
    TkrWebBrowser *m_browser = nullptr;
    QPushButton *m_cancel = nullptr;
};

}  // namespace ondrel
