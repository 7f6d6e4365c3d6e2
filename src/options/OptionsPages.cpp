// The options dialog's pages: their controls, names (the language file's keys) and enabling rules.

#include "OptionsDialog.h"
#include "OptionsWidgets.h"

#include "gestures/TrailOverlay.h"
#include "platform/PlatformFeatures.h"
#include "settings/SearchEngines.h"
#include "settings/TkrSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <string_view>

namespace ondrel {

namespace {

// Creates the vertical layout that every builder fills, installed on the page itself, with no side
// or bottom margin and only 2 pixels at the top.
QVBoxLayout *pageLayout(QWidget *page) {
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 2, 0, 0);
    return layout;
}

// Adds a named group box to the outer layout and returns, through inner, the vertical layout
// inside it. Callers reuse one inner variable for successive groups, so each group must be filled
// before the next groupBox call overwrites that pointer.
QGroupBox *groupBox(const char *name, QVBoxLayout *into, QVBoxLayout **inner) {
    auto *group = new QGroupBox;
    group->setObjectName(QLatin1String(name));
    *inner = new QVBoxLayout(group);
    into->addWidget(group);
    return group;
}

// Only creates and names the field. Each caller that needs the field again by name puts it into
// m_fields itself, as every builder here does right after.
QLineEdit *lineEdit(const char *name) {
    auto *field = new QLineEdit;
    field->setObjectName(QLatin1String(name));
    return field;
}

// Accepts a run of 0 to maxDigits digits, the empty text included. For example, maxDigits 8 builds
// the pattern \d{0,8}, so "12345678" passes while a ninth digit or any letter is refused. The
// validator is parented to the object passed in, normally the field it guards.
QRegularExpressionValidator *digitsOnly(int maxDigits, QObject *parent) {
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(maxDigits)), parent);
}

// A note below a check box: a read-only text, indented under the box's caption.
QLabel *note(QLabel *text) {
    // The 20-pixel indent matches the left margin of the radio layouts nested under check boxes on
    // these pages. The PlaceholderText role dims the text while it stays enabled, so it reads as a
    // hint rather than as a disabled control.
    text->setIndent(20);
    text->setEnabled(true);
    text->setForegroundRole(QPalette::PlaceholderText);
    return text;
}

// The list sorts itself, so a row added later takes its alphabetical place and not the place it
// was inserted. Extended selection lets one Delete remove several rows. Editing starts only on the
// edit key; the pages' Edit buttons call editItem directly.
QListWidget *siteList(const char *name) {
    auto *list = new QListWidget;
    list->setObjectName(QLatin1String(name));
    list->setSortingEnabled(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::EditKeyPressed);
    list->setUniformItemSizes(true);
    return list;
}

}  // namespace

void TFrmOptions::buildInterfacePage() {
    QWidget *page = addPage(QStringLiteral("tvNode_Interface"), QStringLiteral("tbsInterface"));
    auto *layout = pageLayout(page);
    // No working field and no target layout are given. The two radios are placed by hand in the
    // picture columns below; id 1 is the MDI mode and id 0 the tabbed mode.
    auto *group = radioGroup(page, nullptr, {{"rbMDIMode", 1}, {"rbTabbedMode", 0}}, nullptr);
    auto *pictures = new QHBoxLayout;
    // Id 1 comes first, so the MDI column sits on the left.
    for (int id : {1, 0}) {
        auto *column = new QVBoxLayout;
        column->addWidget(group->button(id));
        auto *picture = new QPushButton;
        picture->setObjectName(id ? QStringLiteral("imgMDIMode") : QStringLiteral("imgTabbedMode"));
        picture->setFlat(true);
        // With autoDefault off and no focus, Enter never presses a picture and Tab skips it; only
        // a mouse click reaches the radio.
        picture->setAutoDefault(false);
        picture->setFocusPolicy(Qt::NoFocus);
        // InterfacePicture(true) gives the MDI picture, matching id 1.
        picture->setIcon(InterfacePicture(id == 1));
        picture->setIconSize(QSize(120, 80));
        // Clicking the picture chooses its radio.
        connect(picture, &QPushButton::clicked, group->button(id), &QAbstractButton::click);
        column->addWidget(picture, 0, Qt::AlignLeft);
        pictures->addLayout(column);
    }
    layout->addLayout(pictures);
    label("lblInterfaceRestart", layout);
    // The engine has no rendering modes of an older version to choose.
    checkBox("cbIE8Mode", layout)->setVisible(false);
    // The stretch pushes the controls to the top of the page; most builders end with one.
    layout->addStretch(1);
}

void TFrmOptions::buildStartUpPage() {
    QWidget *page = addPage(QStringLiteral("tvNode_Startup"), QStringLiteral("tbsStartUp"));
    auto *layout = pageLayout(page);
    QVBoxLayout *inner;
    groupBox("gbStartUp", layout, &inner);
    auto *group =
        radioGroup(page, &m_work.startMode, {{"rbBlankPage", 1}, {"rbHomePage", 2}, {"rbLastOpen", 4}, {"rbGroup", 3}}, nullptr);
    inner->addWidget(group->button(1));
    auto *home = new QHBoxLayout;
    home->addWidget(group->button(2));
    QLineEdit *startPage = lineEdit("edtStartPage");
    // Completes from the typed addresses, without adding to them.
    auto *completer = new QCompleter(m_settings.TypedURLs(), startPage);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    startPage->setCompleter(completer);
    m_fields.insert(startPage->objectName(), startPage);
    home->addWidget(startPage, 1);
    inner->addLayout(home);
    inner->addWidget(group->button(4));
    auto *groupRow = new QHBoxLayout;
    groupRow->addWidget(group->button(3));
    QLineEdit *groupFile = lineEdit("edtStartUpGroup");
    m_fields.insert(groupFile->objectName(), groupFile);
    groupRow->addWidget(groupFile, 1);
    // The "..." button is kept in m_arrows with the other small buttons and runs chooseGroup.
    auto *pick = new QToolButton;
    pick->setObjectName(QStringLiteral("btnStartUpGroup"));
    pick->setText(QStringLiteral("..."));
    m_arrows.insert(pick->objectName(), pick);
    connect(pick, &QToolButton::clicked, this, &TFrmOptions::chooseGroup);
    groupRow->addWidget(pick);
    inner->addLayout(groupRow);
    // idClicked fires only on clicks, not when a radio is checked from code, so the start-up rules
    // must also be applied wherever the choice is set programmatically.
    connect(group, &QButtonGroup::idClicked, this, &TFrmOptions::updateStartUpRules);
    layout->addStretch(1);
}

void TFrmOptions::buildFullScreenPage() {
    QWidget *page = addPage(QStringLiteral("tvNode_FullScreen"), QStringLiteral("tbsFullScreen"));
    auto *layout = pageLayout(page);
    checkBox("cbFSStatusBar", layout);
    checkBox("cbFSHideTabs", layout);
    layout->addWidget(note(label("lblFSHideTabs")));
    checkBox("cbFSMiddleButton", layout);
    layout->addWidget(note(label("lblFSMiddleButton")));
    checkBox("cbFSAutoHide", layout);
    layout->addWidget(note(label("lblFSAutoHide")));
    layout->addStretch(1);
}

void TFrmOptions::buildTabsPage() {
    QWidget *page = addPage(QStringLiteral("tvNode_Tabs"), QStringLiteral("tbsTabs"));
    auto *layout = pageLayout(page);
    QVBoxLayout *inner;
    groupBox("gbCloseTabs", layout, &inner);
    // Three independent ways of closing a tab, each one box.
    for (const char *name : {"cbTabsDblClose", "cbTabsMBTNClose", "cbTabsCtrlRightClose"}) checkBox(name, inner);
    groupBox("gbScrollButton", layout, &inner);
    QCheckBox *scroll = checkBox("cbTabsShowUDBtn", inner);
    auto *radios = new QVBoxLayout;
    // The 20-pixel left margin sets the scroll radios under the check box that governs them.
    radios->setContentsMargins(20, 0, 0, 0);
    // Ids 1 and 2 go into scrollMode, which starts at 1.
    radioGroup(page, &m_work.scrollMode, {{"rbScrollActivate", 1}, {"rbScrollOnly", 2}}, radios);
    inner->addLayout(radios);
    // toggled, unlike idClicked, also fires when the box is checked from code, so loading a value
    // re-runs the tab rules.
    connect(scroll, &QCheckBox::toggled, this, &TFrmOptions::updateTabRules);
    checkBox("cbTabsWheelSwitch", layout);
    auto *length = new QHBoxLayout;
    length->setSpacing(10);
    QLabel *before = label("lblTabsMaxWidth");
    before->setWordWrap(false);
    length->addWidget(before);
    m_titleLength = new QSpinBox;
    m_titleLength->setObjectName(QStringLiteral("edtTabsMaxWidth"));
    // The range is 6 to 99 characters; a value outside it is clamped by the spin box.
    m_titleLength->setRange(6, 99);
    // The number is chosen with the arrows only.
    if (auto *text = m_titleLength->findChild<QLineEdit *>()) text->setReadOnly(true);
    length->addWidget(m_titleLength);
    QLabel *after = label("lblTabsMaxWidthUnit");
    after->setWordWrap(false);
    length->addWidget(after);
    length->addStretch(1);
    layout->addLayout(length);
    layout->addStretch(1);
}

void TFrmOptions::buildTabsGeneralPage() {
    // The parent node is looked up from m_nodes, so buildTabsPage must run first. Otherwise
    // value() returns null and the page becomes a top-level node.
    QWidget *page = addPage(QStringLiteral("tvNode_TabsGeneral"), QStringLiteral("tbsTabsGeneral"),
                            m_nodes.value(QStringLiteral("tvNode_Tabs")));
    auto *layout = pageLayout(page);
    QVBoxLayout *inner;
    groupBox("gbTabPosition", layout, &inner);
    checkBox("cbTabsMultiLine", inner);
    // Ids 1 to 4 go into tabPosition. The two hidden radios stay in the group, so an id of 3 or 4
    // still has a button to check and to read back.
    auto *positions = radioGroup(page, &m_work.tabPosition,
                                 {{"rbTabsTop", 1}, {"rbTabsBottom", 2}, {"rbTabsLeft", 3}, {"rbTabsRight", 4}}, inner);
    // The tab strip is drawn at the top or the bottom only.
    positions->button(3)->setVisible(false);
    positions->button(4)->setVisible(false);
    connect(positions, &QButtonGroup::idClicked, this, &TFrmOptions::updateTabRules);
    label("lblTabsRestart", inner);
    groupBox("gbTabHint", layout, &inner);
    QCheckBox *hint = checkBox("cbTabsShowHint", inner);
    auto *radios = new QVBoxLayout;
    radios->setContentsMargins(20, 0, 0, 0);
    // Hint position ids 1 and 2 go into hintPosition and are indented under the hint box like the
    // scroll radios.
    radioGroup(page, &m_work.hintPosition, {{"rbHintTop", 1}, {"rbHintBottom", 2}}, radios);
    inner->addLayout(radios);
    connect(hint, &QCheckBox::toggled, this, &TFrmOptions::updateTabRules);
    layout->addStretch(1);
}

void TFrmOptions::buildNewTabsPage() {
    QWidget *page =
        addPage(QStringLiteral("tvNode_NewTabs"), QStringLiteral("tbsNewTabs"), m_nodes.value(QStringLiteral("tvNode_Tabs")));
    auto *layout = pageLayout(page);
    QVBoxLayout *inner;
    groupBox("gbNewTabs", layout, &inner);
    // Six boxes, one for each source offered in a new tab.
    for (const char *name : {"cbNewTabFavorites", "cbNewTabFavSearch", "cbNewTabHistory", "cbNewTabHistorySearch",
                             "cbNewTabAddress", "cbNewTabMiddle"})
        checkBox(name, inner);
    label("lblNewTabsShift", layout);
    layout->addStretch(1);
}

void TFrmOptions::buildTabColorsPage() {
    QWidget *page =
        addPage(QStringLiteral("tvNode_TabColors"), QStringLiteral("tbsTabColors"), m_nodes.value(QStringLiteral("tvNode_Tabs")));
    auto *layout = pageLayout(page);
    QCheckBox *system = checkBox("cbTabWinDefColor", layout);
    auto *grid = new QFormLayout;
    // The swatches enter m_swatches in this order: active tab, active font, inactive tab, inactive
    // font, at indexes 0 to 3.
    for (const auto &[labelName, swatchName] : {std::pair{"lblActiveTab", "btnActiveTabColor"},
                                                {"lblActiveFont", "btnActiveTabFontColor"},
                                                {"lblInactiveTab", "btnInactiveTabColor"},
                                                {"lblInactiveFont", "btnInactiveTabFontColor"}}) {
        QPushButton *swatch = button(swatchName);
        swatch->setFixedSize(64, 22);
        // The lambda captures the swatch, so the one pickColor slot knows which of the four
        // buttons was clicked.
        connect(swatch, &QPushButton::clicked, this, [this, swatch] { pickColor(swatch); });
        m_swatches << swatch;
        QLabel *caption = label(labelName);
        caption->setWordWrap(false);
        // Comparing through string_view compares the characters; comparing the two const char
        // pointers directly would compare addresses.
        if (std::string_view(labelName) == "lblActiveTab") m_activeTabCaption = caption;
        if (std::string_view(labelName) == "lblInactiveTab") m_inactiveTabCaption = caption;
        grid->addRow(caption, swatch);
    }
    layout->addLayout(grid);
    m_preview = new TabColorPreview;
    layout->addWidget(m_preview);
    // The lambda drops toggled's bool; updateTabRules takes none.
    connect(system, &QCheckBox::toggled, this, [this] { updateTabRules(); });
    layout->addStretch(1);
}

void TFrmOptions::buildSlideShowPage() {
    QWidget *page =
        addPage(QStringLiteral("tvNode_SlideShow"), QStringLiteral("tbsSlideShow"), m_nodes.value(QStringLiteral("tvNode_Tabs")));
    auto *layout = pageLayout(page);
    QVBoxLayout *inner;
    groupBox("gbSlideShowTimed", layout, &inner);
    auto *row = new QHBoxLayout;
    QLineEdit *interval = lineEdit("edtSlideShowInterval");
    // The validator and the maximum length both cap the interval at 8 digits, at most 99999999
    // milliseconds, which still fits in a 32-bit int.
    interval->setValidator(digitsOnly(8, interval));
    interval->setMaxLength(8);
    m_fields.insert(interval->objectName(), interval);
    row->addWidget(interval);
    row->addWidget(label("lblMilliseconds"));
    row->addStretch(1);
    inner->addLayout(row);
    groupBox("gbSlideShowSequence", layout, &inner);
    // Ids 1 to 3 go into slideShowMode: forward, reverse, random.
    radioGroup(page, &m_work.slideShowMode, {{"rbSlideForward", 1}, {"rbSlideReverse", 2}, {"rbSlideRandom", 3}}, inner);
    label("lblSlideShowKey", layout);
    layout->addStretch(1);
}

void TFrmOptions::buildGeneralPage() {
    QWidget *page = addPage(QStringLiteral("tvNode_General"), QStringLiteral("tbsGeneral"));
    auto *layout = pageLayout(page);
    QVBoxLayout *inner;
    groupBox("gbCheckUpdate", layout, &inner);
    // No working field is given; the ids are the numbers that appear in the radios' own names.
    radioGroup(page, nullptr, {{"rbUpdate3", 3}, {"rbUpdate7", 7}, {"rbUpdate15", 15}}, inner);
    checkBox("cbFavSortByName", layout);
    checkBox("cbMemoryMgr", layout);
    checkBox("cbGroupsSortByName", layout);
    // Working offline follows the desktop's connection state here; the group stays hidden.
    groupBox("gbAutoOffline", layout, &inner)->setVisible(false);
    QCheckBox *offline = checkBox("cbAutoOffline", inner);
    auto *modes = radioGroup(page, &m_work.offlineMode, {{"rbOfflineAlways", 1}, {"rbOfflineStartup", 2}}, inner);
    // The radios follow the box whenever it toggles, including when it is set from code. The
    // lambda captures only the group pointer.
    connect(offline, &QCheckBox::toggled, this, [modes](bool on) {
        for (QAbstractButton *radio : modes->buttons()) radio->setEnabled(on);
    });
    layout->addStretch(1);
}

void TFrmOptions::buildDomainPage() {
    QWidget *page = addPage(QStringLiteral("tvNode_Domain"), QStringLiteral("tbsDomain"));
    auto *layout = pageLayout(page);
    auto *form = new QFormLayout;
    // Four modifier-key fields, each registered in m_fields under its own name.
    for (const auto &[labelName, fieldName] : {std::pair{"lblDomainCtrl", "edtDomainCtrl"},
                                               {"lblDomainShift", "edtDomainShift"},
                                               {"lblDomainCtrlShift", "edtDomainCtrlShift"},
                                               {"lblDomainAlt", "edtDomainAlt"}}) {
        QLineEdit *field = lineEdit(fieldName);
        m_fields.insert(field->objectName(), field);
        QLabel *caption = label(labelName);
        caption->setWordWrap(false);
        form->addRow(caption, field);
    }
    // The searches of the address bar, the search bar and the blank page.
    m_searchEngine = new QComboBox;
    m_searchEngine->setObjectName(QStringLiteral("cbxSearchEngine"));
    // Each item shows the engine's name and stores its URL template as item data, so a choice can
    // be found or read back by template.
    for (const SearchEngine &engine : KnownSearchEngines()) m_searchEngine->addItem(engine.name, engine.urlTemplate);
    QLabel *caption = label("lblSearchEngine");
    caption->setWordWrap(false);
    form->addRow(caption, m_searchEngine);
    layout->addLayout(form);
    layout->addStretch(1);
}

void TFrmOptions::buildConfirmationsPage() {
    QWidget *page = addPage(QStringLiteral("tvNode_Confirmations"), QStringLiteral("tbsConfirm"));
    auto *layout = pageLayout(page);
    QVBoxLayout *inner;
    groupBox("gbConfirm", layout, &inner);
    for (const char *name : {"cbConfirmCloseAll", "cbConfirmCloseApp", "cbConfirmClosePopWin", "cbConfirmCloseLocked"})
        checkBox(name, inner);
    // Loaded and saved like the others, but not offered.
    m_boxes.value(QStringLiteral("cbConfirmCloseLocked"))->setVisible(false);
    layout->addStretch(1);
}

void TFrmOptions::buildDownloadPage() {
    QWidget *page = addPage(QStringLiteral("tvNode_Download"), QStringLiteral("tbsDownload"));
    auto *layout = pageLayout(page);
    QVBoxLayout *inner;
    groupBox("gbDownload", layout, &inner);
    for (const char *name :
         {"cbDLImages", "cbDLVideos", "cbDLSounds", "cbDLNoScripts", "cbDLNoJava", "cbDLNoActiveXRun", "cbDLNoActiveXDownload"})
        checkBox(name, inner);
    // The box is created so that it exists under its name, but it is never shown.
    checkBox("cbDLOffline", inner)->setVisible(false);
    layout->addStretch(1);
}

void TFrmOptions::buildMouseNavigationPage() {
    QWidget *page = addPage(QStringLiteral("tvNode_MouseNavigation"), QStringLiteral("tbsMouseNavigation"));
    auto *layout = pageLayout(page);
    QCheckBox *enabled = checkBox("cbMouseNavigation", layout);
    QCheckBox *trails = checkBox("cbMouseTrails", layout);
    // The trails box appears only where TrailOverlay reports itself available.
    trails->setVisible(TrailOverlay::Available());
    // updateMouseRules runs on every toggle, including one made from code.
    connect(enabled, &QCheckBox::toggled, this, &TFrmOptions::updateMouseRules);
    auto *timeOut = new QHBoxLayout;
    timeOut->setSpacing(10);
    QLabel *before = label("lblMNTimeOut");
    before->setWordWrap(false);
    timeOut->addWidget(before);
    QLineEdit *field = lineEdit("edtMNTimeOut");
    // At most 9 digits, up to 999999999, which still fits in a 32-bit int; the field is sized to
    // about eight average characters.
    field->setValidator(digitsOnly(9, field));
    field->setFixedWidth(field->fontMetrics().averageCharWidth() * 8);
    m_fields.insert(field->objectName(), field);
    timeOut->addWidget(field);
    QLabel *after = label("lblMNTimeOutUnit");
    after->setWordWrap(false);
    timeOut->addWidget(after);
    timeOut->addStretch(1);
    layout->addLayout(timeOut);
    label("lblMNLegend", layout);
    // The short commands in pairs, the two link commands on rows of their own.
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(2);
    // cell counts half-row slots. A row holds two short commands: caption and field in columns 0
    // and 1, then in columns 2 and 3.
    int cell = 0;
// Expanded once per key of ONDREL_GESTURE_KEYS, and only keys of type QString produce a row. Value
// must be a string literal so that "edt" Value and "lbl" Value join into the object names. Worked
// example: three short commands fill cells 0, 1 and 2, ending at row 1, column 2. A link command
// then finds cell 3 odd and moves to 4, giving row 2 with its caption spanning columns 0 to 2, its
// field in column 3, and cell 6.
#define ONDREL_GESTURE_ROW(Type, Field, Value, Default)                                      \
    if constexpr (std::is_same_v<Type, QString>) {                                           \
        QLineEdit *gesture = lineEdit("edt" Value);                                          \
        gesture->setValidator(new GestureValidator(gesture));                                \
        gesture->setFixedWidth(gesture->fontMetrics().averageCharWidth() * 10);              \
        m_fields.insert(gesture->objectName(), gesture);                                     \
        QLabel *caption = label("lbl" Value);                                                \
        caption->setWordWrap(false);                                                         \
        const bool link = QLatin1String(Value).startsWith(QLatin1String("MN_LinkInNewTab")); \
        if (link && cell % 2) ++cell;                                                        \
        const int row = cell / 2, column = link ? 0 : (cell % 2) * 2;                        \
        grid->addWidget(caption, row, column, 1, link ? 3 : 1);                              \
        grid->addWidget(gesture, row, link ? 3 : column + 1);                                \
        cell += link ? 2 : 1;                                                                \
    }
    // One block per key, in the list's order, which sets the grid's order.
    ONDREL_GESTURE_KEYS(ONDREL_GESTURE_ROW)
#undef ONDREL_GESTURE_ROW
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
}

void TFrmOptions::buildAddOnsPage() {
    QWidget *page = addPage(QStringLiteral("tvNode_ManageAddons"), QStringLiteral("tbsManageAddons"));
    auto *layout = pageLayout(page);
    label("lblMgrAddons", layout)->setWordWrap(true);
    m_addOns = new QTreeWidget;
    m_addOns->setObjectName(QStringLiteral("lvMgrAddons_BHO"));
    // Three columns; the header labels are fixed text, and the first two columns get set widths
    // while the last takes the rest.
    m_addOns->setColumnCount(3);
    m_addOns->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("FileName"), QStringLiteral("ClassID")});
    m_addOns->setRootIsDecorated(false);
    m_addOns->setColumnWidth(0, 160);
    m_addOns->setColumnWidth(1, 180);
    // The list takes the page's stretch, so no trailing stretch is added.
    layout->addWidget(m_addOns, 1);
}

void TFrmOptions::buildTranslationPage() {
    QWidget *page = addPage(QStringLiteral("tvNode_Translation"), QStringLiteral("tbsWebProxy"));
    auto *layout = pageLayout(page);
    m_translationParameters = label("lblTransParams", layout);
    // The parameters text can be selected with the mouse, so it can be copied into the URL field.
    m_translationParameters->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *form = new QFormLayout;
    QLineEdit *title = lineEdit("edtTransTitle");
    QLineEdit *url = lineEdit("edtTransURL");
    m_fields.insert(title->objectName(), title);
    m_fields.insert(url->objectName(), url);
    form->addRow(label("lblTransTitle"), title);
    form->addRow(label("lblTransURL"), url);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    // button() registers each button in m_buttons; the connects at the end of this function find
    // them there by name.
    for (const char *name : {"btnTransInsert", "btnTransDelete", "btnTransUpdate"}) buttons->addWidget(button(name));
    // The up-down control beside the list moves the selected row.
    auto *upDown = new QVBoxLayout;
    upDown->setSpacing(0);
    // Each arrow button goes into m_arrows under its name for the connects below.
    for (const auto &[name, arrow] : {std::pair{"btnTransUp", Qt::UpArrow}, {"btnTransDown", Qt::DownArrow}}) {
        auto *move = new QToolButton;
        move->setObjectName(QLatin1String(name));
        move->setArrowType(arrow);
        m_arrows.insert(move->objectName(), move);
        upDown->addWidget(move);
    }
    upDown->addStretch(1);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_translations = new QTreeWidget;
    m_translations->setObjectName(QStringLiteral("lvTranslation"));
    m_translations->setColumnCount(2);
    m_translations->setRootIsDecorated(false);
    m_translations->header()->setStretchLastSection(true);
    m_translations->setColumnWidth(0, 120);
    auto *listRow = new QHBoxLayout;
    listRow->addWidget(m_translations, 1);
    listRow->addLayout(upDown);
    layout->addLayout(listRow, 1);
    // A row is copied into the two fields only when the current item is also selected; after a
    // Ctrl-click the current item can be unselected, and the fields then keep their text. The list
    // buttons are refreshed in either case.
    connect(m_translations, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (QTreeWidgetItem *row = m_translations->currentItem(); row && row->isSelected()) {
            m_fields.value(QStringLiteral("edtTransTitle"))->setText(row->text(0));
            m_fields.value(QStringLiteral("edtTransURL"))->setText(row->text(1));
        }
        updateListButtons();
    });
    connect(m_buttons.value(QStringLiteral("btnTransInsert")), &QPushButton::clicked, this, &TFrmOptions::translationInsert);
    connect(m_buttons.value(QStringLiteral("btnTransUpdate")), &QPushButton::clicked, this, &TFrmOptions::translationUpdate);
    connect(m_buttons.value(QStringLiteral("btnTransDelete")), &QPushButton::clicked, this, [this] {
        // Deleting the item removes it from the tree; with no current item the pointer is null and
        // the delete does nothing.
        delete m_translations->currentItem();
        updateListButtons();
    });
    // A step of -1 moves the row up and +1 moves it down.
    connect(m_arrows.value(QStringLiteral("btnTransUp")), &QToolButton::clicked, this, [this] { moveTranslationRow(-1); });
    connect(m_arrows.value(QStringLiteral("btnTransDown")), &QToolButton::clicked, this, [this] { moveTranslationRow(1); });
}

void TFrmOptions::buildPopupPage() {
    QWidget *page = addPage(QStringLiteral("tvNode_PopupBlocker"), QStringLiteral("tbsPopupFilter"));
    auto *layout = pageLayout(page);
    QCheckBox *smart = checkBox("cbPopupSmart", layout);
    auto *sub = new QVBoxLayout;
    sub->setContentsMargins(20, 0, 0, 0);
    // The trusted-sites box is indented under the smart filter that it depends on.
    checkBox("cbPopupTrusted", sub);
    layout->addLayout(sub);
    QCheckBox *engine = checkBox("cbPopupEngine", layout);
    // The engine box is shown only when both the settings and the platform report the feature
    // control as available.
    engine->setVisible(m_settings.featureControlAvailable() && PlatformFeatures::kFeatureControlAvailable);
    checkBox("cbPopupAllowed", layout);
    // These connect to clicked rather than toggled, so the handlers run on the person's clicks but
    // not when a box is checked from code.
    connect(smart, &QCheckBox::clicked, this, &TFrmOptions::smartFilterClicked);
    connect(engine, &QCheckBox::clicked, this, &TFrmOptions::enginePopupClicked);
    label("lblAllowedSites", layout);
    auto *row = new QHBoxLayout;
    QLineEdit *field = lineEdit("edtAllowedSite");
    m_fields.insert(field->objectName(), field);
    row->addWidget(field, 1);
    for (const char *name : {"btnAllowedInsert", "btnAllowedDelete", "btnAllowedEdit"}) row->addWidget(button(name));
    layout->addLayout(row);
    m_allowedSites = siteList("lvAllowedSites");
    layout->addWidget(m_allowedSites, 1);
    // The button and Return in the field share one handler, so both pass the typed text through
    // AllowedSiteOf before it is listed.
    const auto insert = [this, field] { addListRow(m_allowedSites, field, AllowedSiteOf(field->text())); };
    connect(m_buttons.value(QStringLiteral("btnAllowedInsert")), &QPushButton::clicked, this, insert);
    connect(field, &QLineEdit::returnPressed, this, insert);
    connect(m_buttons.value(QStringLiteral("btnAllowedDelete")), &QPushButton::clicked, this,
            [this] { deleteSelectedRows(m_allowedSites); });
    connect(m_buttons.value(QStringLiteral("btnAllowedEdit")), &QPushButton::clicked, this, [this] {
        if (QListWidgetItem *row = m_allowedSites->currentItem()) m_allowedSites->editItem(row);
    });
    connect(m_allowedSites, &QListWidget::itemSelectionChanged, this, &TFrmOptions::updateListButtons);
}

void TFrmOptions::buildContentFilterPage() {
    QWidget *page = addPage(QStringLiteral("tvNode_ContentFilter"), QStringLiteral("tbsContentFilter"));
    auto *layout = pageLayout(page);
    checkBox("cbContentFilter", layout);
    QLabel *description = label("memFilterDescription", layout);
    // Kept in m_filterDescription so its text can be set later; the frame and margin set it apart
    // as a read-only panel.
    m_filterDescription = description;
    description->setFrameShape(QFrame::StyledPanel);
    description->setTextInteractionFlags(Qt::TextSelectableByMouse);
    description->setMargin(4);
    auto *row = new QHBoxLayout;
    QLineEdit *field = lineEdit("edtFilterPattern");
    m_fields.insert(field->objectName(), field);
    row->addWidget(field, 1);
    for (const char *name : {"btnFilterAdd", "btnFilterDelete", "btnFilterEdit"}) row->addWidget(button(name));
    layout->addLayout(row);
    m_patterns = siteList("lvContentFilter");
    layout->addWidget(m_patterns, 1);
    auto *files = new QHBoxLayout;
    for (const char *name : {"btnFilterImport", "btnFilterExport"}) files->addWidget(button(name));
    files->addStretch(1);
    QPushButton *lists = button("btnFilterLists");
    // The lists button appears only when the surrounding program gives a showFilterLists service;
    // it stays connected either way.
    lists->setVisible(bool(m_services.showFilterLists));
    connect(lists, &QPushButton::clicked, this, &TFrmOptions::showFilterLists);
    files->addWidget(lists);
    layout->addLayout(files);
    const auto add = [this, field] {
        QString text = field->text().toLower();
        if (text.startsWith(QLatin1String("http://"))) text.remove(0, 7);
        addListRow(m_patterns, field, text);
    };
    connect(m_buttons.value(QStringLiteral("btnFilterAdd")), &QPushButton::clicked, this, add);
    connect(field, &QLineEdit::returnPressed, this, add);
    // textEdited fires only on the person's typing, so text set from code does not start a search.
    connect(field, &QLineEdit::textEdited, this, &TFrmOptions::findAsYouType);
    connect(m_buttons.value(QStringLiteral("btnFilterDelete")), &QPushButton::clicked, this,
            [this] { deleteSelectedRows(m_patterns); });
    connect(m_buttons.value(QStringLiteral("btnFilterEdit")), &QPushButton::clicked, this, [this] {
        if (QListWidgetItem *row = m_patterns->currentItem()) m_patterns->editItem(row);
    });
    connect(m_buttons.value(QStringLiteral("btnFilterImport")), &QPushButton::clicked, this, &TFrmOptions::importPatterns);
    connect(m_buttons.value(QStringLiteral("btnFilterExport")), &QPushButton::clicked, this, &TFrmOptions::exportPatterns);
    // Like the allowed-sites list, a change of selection refreshes the Delete and Edit buttons
    // through updateListButtons.
    connect(m_patterns, &QListWidget::itemSelectionChanged, this, &TFrmOptions::updateListButtons);
}

}  // namespace ondrel
