#pragma once

#include "i18n/TkrTrans.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace ondrel {

class TkrSettings;

// Asks for an address and where to open it; the check boxes are kept in the settings.
class TOpenLinkDialog : public QDialog, public TranslationExtras {
    Q_OBJECT
public:
    TOpenLinkDialog(TkrSettings &settings, QWidget *parent = nullptr);

    QString address() const;
    bool inNewTab() const;
    bool foreground() const;
    bool lockTab() const;
    void setAddress(const QString &address);

    void accept() override;
    void ApplyTranslationExtras(const TkrTrans &trans) override;

private:
    TkrSettings &m_settings;
    QLabel *m_info;
    QLineEdit *m_address;
    QCheckBox *m_newTab;
    QCheckBox *m_foreground;
    QCheckBox *m_lock;
};

}  // namespace ondrel
