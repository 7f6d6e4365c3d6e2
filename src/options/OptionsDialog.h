#pragma once

#include "i18n/TkrTrans.h"

#include <QDialog>
#include <QHash>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QColorDialog;
class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace ondrel {

class TabColorPreview;
class TFrmOptions;
class TkrSettings;

// A page that a part outside the dialog gives it: its identifier (one of PageIdentifiers), its
// widget, loaded from the settings when it is made, and what writes it back on "Ok".
struct OptionsPage {
    QString identifier;
    QWidget *widget = nullptr;
    std::function<void()> save;
};
using OptionsPageMaker = std::function<OptionsPage(TFrmOptions &dialog)>;

// What the options dialog asks of the program around it; each has a plain default.
struct OptionsServices {
    // A file to write or to read: title, initial folder, filter, default suffix; empty: none chosen.
    std::function<QString(QWidget *, const QString &, const QString &, const QString &, const QString &)> saveFile;
    std::function<QString(QWidget *, const QString &, const QString &, const QString &)> openFile;
    // An information box titled "Ondrel".
    std::function<void(QWidget *, const QString &)> inform;
    // Leaves the main window's full-screen mode before the settings are written.
    std::function<void()> leaveFullScreen;
    // Runs the colour dialog; true when a colour was chosen. Empty: the dialog runs modally.
    std::function<bool(QColorDialog &)> chooseColor;
    // Shows the imported filter lists; empty: the content filter page offers no such button.
    std::function<void(QWidget *)> showFilterLists;
    // The pages other parts give, each placed in the tree where its identifier stands.
    QList<OptionsPageMaker> extraPages;
};

// The one dialog in which the person edits the settings: a tree of pages on the left, the
// chosen page on the right. It reads every value when it is made, writes nothing while open
// (the settings backup acts at once) and writes everything back on "Ok".
class TFrmOptions : public QDialog, public TranslationExtras {
    Q_OBJECT
public:
    // Every page's identifier in tree order; also the translation keys of the node texts.
    static QStringList PageIdentifiers();

    TFrmOptions(TkrSettings &settings, OptionsServices services = {}, QWidget *parent = nullptr);
    ~TFrmOptions() override;

    // Selects the page of that identifier; false (and nothing changes) when the tree has none.
    bool SelectPage(const QString &identifier);
    QString CurrentPageIdentifier() const;
    // The identifiers of the pages this dialog shows, in tree order.
    QStringList ShownPageIdentifiers() const;

    // "Ok": writes every control back to the settings, in order, and closes the dialog.
    void Confirm();
    void BackupSettings();

    void ApplyTranslationExtras(const TkrTrans &trans) override;
    // What the dialog asks of the program around it (its file choosers, its information box).
    const OptionsServices &services() const { return m_services; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Working fields: each holds a radio group's choice between loading and saving.
    struct WorkingFields {
        int startMode = 1, tabPosition = 1, hintPosition = 1, scrollMode = 1, offlineMode = 1, slideShowMode = 1;
    };

    QWidget *addPage(const QString &identifier, const QString &pageName, QTreeWidgetItem *parentNode = nullptr);
    QButtonGroup *radioGroup(QWidget *page, int *field, std::initializer_list<std::pair<const char *, int>> radios,
                             QVBoxLayout *into);
    QCheckBox *checkBox(const char *name, QVBoxLayout *into);
    QLabel *label(const char *name, QVBoxLayout *into = nullptr);
    QPushButton *button(const char *name);

    void buildInterfacePage();
    void buildStartUpPage();
    void buildFullScreenPage();
    void buildTabsPage();
    void buildTabsGeneralPage();
    void buildNewTabsPage();
    void buildTabColorsPage();
    void buildSlideShowPage();
    void buildGeneralPage();
    void buildDomainPage();
    void buildConfirmationsPage();
    void buildDownloadPage();
    void buildMouseNavigationPage();
    void buildAddOnsPage();
    void buildTranslationPage();
    void buildPopupPage();
    void buildContentFilterPage();
    void addExtraPages();

    void load();
    void loadLists();
    void saveControls();
    void saveLists();

    void updateStartUpRules();
    void updateTabRules();
    void updateMouseRules();
    void smartFilterClicked(bool ticked);
    void enginePopupClicked(bool ticked);
    void chooseGroup();
    void pickColor(QPushButton *swatch);
    void showSwatch(QPushButton *swatch, int colorRef);
    void addListRow(QListWidget *list, QLineEdit *field, const QString &text);
    void deleteSelectedRows(QListWidget *list);
    void findAsYouType(const QString &text);
    void importPatterns();
    void showFilterLists();
    void exportPatterns();
    void translationInsert();
    void translationUpdate();
    void moveTranslationRow(int step);
    void updateListButtons();
    void showTree(QTreeWidgetItem *current);

    TkrSettings &m_settings;
    OptionsServices m_services;
    WorkingFields m_work;
    QTreeWidget *m_tree = nullptr;
    QLabel *m_title = nullptr;
    QStackedWidget *m_pagesStack = nullptr;
    QHash<QString, QWidget *> m_pages;
    QHash<QString, QTreeWidgetItem *> m_nodes;
    QHash<QString, QButtonGroup *> m_groups;
    QHash<QString, QCheckBox *> m_boxes;
    QHash<QString, QLineEdit *> m_fields;
    QHash<QString, QPushButton *> m_buttons;
    QHash<QString, QToolButton *> m_arrows;  // the small buttons: the up-down control, "..."
    QSpinBox *m_titleLength = nullptr;
    QComboBox *m_searchEngine = nullptr;
    QList<QPushButton *> m_swatches;
    TabColorPreview *m_preview = nullptr;
    QLabel *m_activeTabCaption = nullptr;  // the preview's captions
    QLabel *m_inactiveTabCaption = nullptr;
    QLabel *m_translationParameters = nullptr;
    QLabel *m_filterDescription = nullptr;
    QListWidget *m_allowedSites = nullptr;
    QListWidget *m_patterns = nullptr;
    QTreeWidget *m_addOns = nullptr;  // lvMgrAddons_BHO
    QTreeWidget *m_translations = nullptr;
    QStringList m_customColors;
    bool m_groupMissing = false;
    QList<std::function<void()>> m_extraSaves;
};

}  // namespace ondrel
