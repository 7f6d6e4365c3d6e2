#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace ondrel {

class TkrSettings;

// Asks for an address and where to open it; the check boxes are kept in the settings.
class TOpenLinkDialog : public QDialog {
    Q_OBJECT
public:
    TOpenLinkDialog(TkrSettings &settings, QWidget *parent = nullptr);

    QString address() const;
    bool inNewTab() const;
    bool foreground() const;
    bool lockTab() const;
    void setAddress(const QString &address);

    void accept() override;

private:
    TkrSettings &m_settings;
    QLineEdit *m_address;
    QCheckBox *m_newTab;
    QCheckBox *m_foreground;
    QCheckBox *m_lock;
};

}  // namespace ondrel
