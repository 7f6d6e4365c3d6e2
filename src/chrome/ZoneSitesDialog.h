#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ondrel {

class TkrSecurity;

// The sites of the local intranet, trusted sites and restricted sites zones: the person picks
// a zone, sees its sites, adds the one in the box (the active page's site to begin with) or
// removes the chosen ones. Changes are written at once; pages follow at their next load.
class ZoneSitesDialog : public QDialog {
    Q_OBJECT
public:
    ZoneSitesDialog(TkrSecurity &security, int zone, const QString &proposedSite, QWidget *parent = nullptr);

    int zone() const;
    void setZone(int zone);
    // Adds the site in the box to the zone shown; false when the box names no site.
    bool addSite();
    void removeSelectedSites();

private:
    void showSites();

    TkrSecurity &m_security;
    QComboBox *m_zones;
    QListWidget *m_sites;
    QLineEdit *m_site;
    QPushButton *m_add;
    QPushButton *m_remove;
};

}  // namespace ondrel
