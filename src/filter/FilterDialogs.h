#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTreeWidget;

namespace ondrel {

class FilterListManager;
class Questions;
class TkrSettings;

// The content filter's settings: the switch, the user's patterns, and the imported lists with
// what each import took and skipped.
class ContentFilterDialog : public QDialog {
    Q_OBJECT
public:
    ContentFilterDialog(TkrSettings &settings, FilterListManager &lists, Questions &questions, QWidget *parent = nullptr);

private:
    void fillPatterns();
    void addPattern();
    void removePatterns();
    void fillLists();
    void addListFile();
    void addListAddress();
    void showReport();

    TkrSettings &m_settings;
    FilterListManager &m_lists;
    Questions &m_questions;
    QCheckBox *m_enabled;
    QListWidget *m_patterns;
    QLineEdit *m_newPattern;
    QTreeWidget *m_listView;
    QLabel *m_report;
};

// The pop-up blocker's switches and its allowed sites.
class PopupSettingsDialog : public QDialog {
    Q_OBJECT
public:
    PopupSettingsDialog(TkrSettings &settings, QWidget *parent = nullptr);

private:
    void showBits();
    void storeBits();
    void fillSites();

    TkrSettings &m_settings;
    QCheckBox *m_smart, *m_trusted, *m_allowed, *m_engine, *m_confirm;
    QListWidget *m_sites;
    QLineEdit *m_newSite;
};

}  // namespace ondrel
