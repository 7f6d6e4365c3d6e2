// The options dialog's values: loading the controls from the settings, the pages' rules while
// the dialog is open, and writing everything back on "Ok".

#include "OptionsDialog.h"
#include "OptionsWidgets.h"
#include "PatternImport.h"

#include "common/BrowserEnums.h"
#include "favorites/ShellFolder.h"
#include "i18n/Messages.h"
#include "nav/StringFunctions.h"
#include "platform/RegularFile.h"
#include "plugins/AddOns.h"
#include "settings/TkrSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>

namespace ondrel {

namespace {

// Pairs a check box's object name with its bit in a stored flag word: load tests the bit and
// saveControls ORs it in.
struct Bit {
    const char *box;
    int bit;
};

// Bits of the OpenNewTab value: ticking Favorites and Address, for example, stores 1 | 16 = 17.
const Bit kNewTabBits[] = {{"cbNewTabFavorites", 1},     {"cbNewTabFavSearch", 2}, {"cbNewTabHistory", 4},
                           {"cbNewTabHistorySearch", 8}, {"cbNewTabAddress", 16},  {"cbNewTabMiddle", 32}};
// Bits of the DownloadAndExecution value: ticking images and videos only, for example, stores 0x10
// | 0x20 = 0x30.
const Bit kDownloadBits[] = {{"cbDLImages", 0x10},
                             {"cbDLVideos", 0x20},
                             {"cbDLSounds", 0x40},
                             {"cbDLNoScripts", 0x80},
                             {"cbDLNoJava", 0x100},
                             {"cbDLNoActiveXRun", 0x200},
                             {"cbDLNoActiveXDownload", 0x400}};

const char *const kSwatchSettings[] = {"ActiveTabColor", "ActiveTabFontColor", "InactiveTabColor", "InactiveTabFontColor"};

// The number of a digits-only field; fallback when it holds none.
int numberOf(const QLineEdit *field, int fallback) {
    bool ok = false;
    const int value = field->text().toInt(&ok);
    // Any text that isn't a whole number, such as an empty field or "12a", yields the fallback.
    return ok ? value : fallback;
}

// The gesture record's strings go to and from their fields; its other values have controls of their own.
void showGesture(QLineEdit *field, const QString &gesture) { field->setText(gesture.toUpper()); }
// The do-nothing templates let the macros' calls compile for gesture fields that aren't strings:
// outside a template the branch discarded by if constexpr is still checked, so every call needs a
// matching overload.
template <typename T>
void showGesture(QLineEdit *, const T &) {}
void takeGesture(QString &gesture, QLineEdit *field) { gesture = field->text().toUpper(); }
template <typename T>
void takeGesture(T &, QLineEdit *) {}

// Six upper-case hexadecimal digits with leading zeros: 255 gives "0000FF", the form pickColor
// writes after the '=' of a custom colour entry.
QString refText(int ref) { return QStringLiteral("%1").arg(uint(ref), 6, 16, QLatin1Char('0')).toUpper(); }

}  // namespace

void TFrmOptions::load() {
    // Controls are looked up by object name in the dialog's maps; load expects every name it uses
    // to be present.
    auto box = [this](const char *name) { return m_boxes.value(QLatin1String(name)); };
    auto field = [this](const char *name) { return m_fields.value(QLatin1String(name)); };
    // Radio groups are keyed by one button's name, and each button's id is the stored value it
    // stands for; an id with no button leaves the group as it was.
    auto choose = [this](const char *group, int id) {
        if (QAbstractButton *radio = m_groups.value(QLatin1String(group))->button(id)) radio->setChecked(true);
    };
    const TkrSettings &s = m_settings;

    // Id 1 is MDI mode and 0 is not; saveControls reads the checked id back the same way.
    choose("rbMDIMode", s.MDIMode() ? 1 : 0);

    // The radio choices are kept in m_work, and saveControls writes these values rather than the
    // groups' checked ids.
    m_work.startMode = s.StartUpMode();
    choose("rbBlankPage", m_work.startMode);
    field("edtStartPage")->setText(s.StartPage());
    // A start-up group that no longer exists is shown as an empty field.
    m_groupMissing = m_work.startMode == int(StartUpMode::StartUpGroup) && !QFileInfo::exists(s.StartUpGroup());
    field("edtStartUpGroup")->setText(m_groupMissing ? QString() : s.StartUpGroup());

    box("cbFSStatusBar")->setChecked(s.FullScreen_ShowStatusBar());
    box("cbFSHideTabs")->setChecked(s.FullScreen_HideTabs());
    box("cbFSMiddleButton")->setChecked(s.FullScreen_MouseMBTN());
    box("cbFSAutoHide")->setChecked(s.FullScreen_AutoHide());

    box("cbTabsDblClose")->setChecked(s.TabsDblClose());
    box("cbTabsMBTNClose")->setChecked(s.TabsMBTNClose());
    box("cbTabsCtrlRightClose")->setChecked(s.TabsCtrlRightClose());
    box("cbTabsShowUDBtn")->setChecked(s.TabsShowUDBtn());
    m_work.scrollMode = s.TabsScrollMode();
    choose("rbScrollActivate", m_work.scrollMode);
    box("cbTabsWheelSwitch")->setChecked(s.TabsWheelSwitch());
    m_titleLength->setValue(s.TabsMaxWidth());

    box("cbTabsMultiLine")->setChecked(s.TabsMultiLine());
    m_work.tabPosition = s.TabsPosition();
    choose("rbTabsTop", m_work.tabPosition);
    box("cbTabsShowHint")->setChecked(s.TabsShowHint());
    m_work.hintPosition = s.TabsHintPosition();
    choose("rbHintTop", m_work.hintPosition);

    for (const Bit &bit : kNewTabBits) box(bit.box)->setChecked(s.OpenNewTab() & bit.bit);

    box("cbTabWinDefColor")->setChecked(s.TabWinDefColor());
    const int colors[] = {s.ActiveTabColor(), s.ActiveTabFontColor(), s.InactiveTabColor(), s.InactiveTabFontColor()};
    // The swatches follow the order of colors, and saveControls reads them back at the same
    // indexes.
    for (int i = 0; i < 4; ++i) showSwatch(m_swatches.at(i), colors[i]);

    // Intervals under 200 are shown as 200; saveControls applies the same floor.
    field("edtSlideShowInterval")->setText(QString::number(qMax(200, s.SlideShowInterval())));
    m_work.slideShowMode = s.SlideShowMode();
    choose("rbSlideForward", m_work.slideShowMode);

    // The update buttons' ids are day counts, so the stored count selects its button directly.
    choose("rbUpdate3", s.CheckForUpdateDays());
    box("cbFavSortByName")->setChecked(s.FavSortByName());
    box("cbMemoryMgr")->setChecked(s.MemoryMgr());
    box("cbGroupsSortByName")->setChecked(s.GroupsSortByName());
    box("cbAutoOffline")->setChecked(s.AutoOffline_Enable());
    m_work.offlineMode = s.AutoOffline_Mode();
    choose("rbOfflineAlways", m_work.offlineMode);

    field("edtDomainCtrl")->setText(s.Domain_Ctrl());
    field("edtDomainShift")->setText(s.Domain_Shift());
    field("edtDomainCtrlShift")->setText(s.Domain_CtrlShift());
    field("edtDomainAlt")->setText(s.Domain_Alt());
    // A template of the person's own is offered as it is, beside the known engines.
    int engine = m_searchEngine->findData(s.SearchEngine());
    if (engine < 0) {
        // The custom template is both the item's text and its data, so saveControls' currentData
        // writes it back unchanged.
        m_searchEngine->addItem(s.SearchEngine(), s.SearchEngine());
        engine = m_searchEngine->count() - 1;
    }
    m_searchEngine->setCurrentIndex(engine);

    box("cbConfirmCloseAll")->setChecked(s.ConfirmCloseAll());
    box("cbConfirmCloseApp")->setChecked(s.ConfirmCloseApp());
    box("cbConfirmClosePopWin")->setChecked(s.ConfirmClosePopWin());
    box("cbConfirmCloseLocked")->setChecked(s.ConfirmCloseLocked());

    for (const Bit &bit : kDownloadBits) box(bit.box)->setChecked(s.DownloadAndExecution() & bit.bit);

    const TMouseNavigation &gestures = s.MouseNavigation();
    box("cbMouseNavigation")->setChecked(gestures.Enabled);
    field("edtMNTimeOut")->setText(QString::number(gestures.TimeOut));
// Expands to one statement per gesture key; only keys of type QString are copied, upper-cased, to
// the field named "edt" plus the key's value name.
#define ONDREL_GESTURE_LOAD(Type, Field, Value, Default) \
    if constexpr (std::is_same_v<Type, QString>) showGesture(field("edt" Value), gestures.Field);
    ONDREL_GESTURE_KEYS(ONDREL_GESTURE_LOAD)
#undef ONDREL_GESTURE_LOAD

    // The pop-up boxes in the order whose rules give the stored value's meaning.
    const int popups = s.PopupBlocker();
    // Allowed is set first because smartFilterClicked then overwrites it: with bit 1 set it
    // restores trusted and allowed from the stored bits 2 and 4, with bit 1 clear it ticks and
    // disables both, after which trusted is set again from bit 2.
    box("cbPopupAllowed")->setChecked(popups & 4);
    box("cbPopupSmart")->setChecked(popups & 1);
    smartFilterClicked(popups & 1);
    box("cbPopupTrusted")->setChecked(popups & 2);
    box("cbPopupEngine")->setChecked(popups & 8);
    // Example: 14 (2 | 4 | 8) leaves smart unticked, ticks the engine box and keeps trusted and
    // allowed ticked but disabled.
    if (popups & 8) enginePopupClicked(true);

    box("cbContentFilter")->setChecked(m_settings.ContentFilter());

    // The update calls then apply each page's enable rules to the values just loaded.
    loadLists();
    updateStartUpRules();
    updateTabRules();
    updateMouseRules();
    updateListButtons();
}

void TFrmOptions::loadLists() {
    // The add-ons of the program's and the person's folders, ticked when enabled.
    QStringList enabled;
    // Enabled ids are upper-cased before they are compared with each add-on's class id.
    for (const QString &id : m_settings.EnabledAddOns()) enabled << id.toUpper();
    for (const TkrAddonInfo &addOn : ListAddOns(AddOnDirectories())) {
        // Columns are name, file and class id; saveLists reads the class id from column 2 and the
        // name from column 0.
        auto *row = new QTreeWidgetItem(m_addOns, {addOn.name, addOn.file, addOn.classId});
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, enabled.contains(addOn.classId) ? Qt::Checked : Qt::Unchecked);
        row->setToolTip(0, addOn.description.isEmpty() ? addOn.name : addOn.description);
        row->setToolTip(1, addOn.file);
    }
    for (const NamedText &entry : m_settings.TranslationEntries()) {
        auto *row = new QTreeWidgetItem(m_translations, {entry.name, entry.text});
        row->setToolTip(0, entry.name);
        row->setToolTip(1, entry.text);
    }
    const auto fill = [](QListWidget *list, const QStringList &texts) {
        for (const QString &text : texts) {
            auto *row = new QListWidgetItem(text, list);
            // Rows can be edited in place; saveLists trims them and drops any left empty.
            row->setFlags(row->flags() | Qt::ItemIsEditable);
            row->setToolTip(text);
        }
    };
    fill(m_allowedSites, m_settings.AllowedSites());
    fill(m_patterns, m_settings.FilterPatterns());
    // ReadCustomColors is given the default list to read into.
    m_customColors = DefaultCustomColors();
    m_settings.ReadCustomColors(m_customColors);
}

void TFrmOptions::saveControls() {
    auto box = [this](const char *name) { return m_boxes.value(QLatin1String(name))->isChecked(); };
    auto text = [this](const char *name) { return m_fields.value(QLatin1String(name))->text(); };
    TkrSettings &s = m_settings;

    s.SetDomain_Ctrl(text("edtDomainCtrl"));
    s.SetDomain_Shift(text("edtDomainShift"));
    s.SetDomain_CtrlShift(text("edtDomainCtrlShift"));
    s.SetDomain_Alt(text("edtDomainAlt"));
    s.SetSearchEngine(m_searchEngine->currentData().toString());

    s.SetStartUpMode(m_work.startMode);
    s.SetStartUpGroup(text("edtStartUpGroup"));
    s.SetStartPage(text("edtStartPage"));

    s.SetConfirmCloseAll(box("cbConfirmCloseAll"));
    s.SetConfirmCloseApp(box("cbConfirmCloseApp"));
    s.SetConfirmClosePopWin(box("cbConfirmClosePopWin"));
    s.SetConfirmCloseLocked(box("cbConfirmCloseLocked"));

    s.SetTabsPosition(m_work.tabPosition);
    s.SetTabsMultiLine(box("cbTabsMultiLine"));
    s.SetTabsHintPosition(m_work.hintPosition);
    s.SetTabsShowHint(box("cbTabsShowHint"));
    s.SetTabsShowUDBtn(box("cbTabsShowUDBtn"));
    s.SetTabsScrollMode(m_work.scrollMode);
    s.SetTabsDblClose(box("cbTabsDblClose"));
    s.SetTabsMBTNClose(box("cbTabsMBTNClose"));
    s.SetTabsCtrlRightClose(box("cbTabsCtrlRightClose"));
    s.SetTabsWheelSwitch(box("cbTabsWheelSwitch"));
    s.SetTabsMaxWidth(m_titleLength->value());

    s.SetAutoOffline_Enable(box("cbAutoOffline"));
    s.SetAutoOffline_Mode(m_work.offlineMode);
    // checkedId is -1 when no update button is checked, and the stored day count then stays as it
    // was.
    if (const int days = m_groups.value(QStringLiteral("rbUpdate3"))->checkedId(); days > 0) s.SetCheckForUpdateDays(days);
    s.SetFavSortByName(box("cbFavSortByName"));
    s.SetGroupsSortByName(box("cbGroupsSortByName"));
    s.SetMemoryTrim(box("cbMemoryMgr"));

    int newTabs = 0;
    for (const Bit &bit : kNewTabBits) newTabs |= box(bit.box) ? bit.bit : 0;
    s.SetOpenNewTab(newTabs);

    // The engine box overrides the others and stores 14 (bits 2, 4 and 8); otherwise smart,
    // trusted and allowed give bits 1, 2 and 4, so smart with allowed stores 5.
    const int popups = box("cbPopupEngine")
                           ? 14
                           : (box("cbPopupSmart") ? 1 : 0) | (box("cbPopupTrusted") ? 2 : 0) | (box("cbPopupAllowed") ? 4 : 0);
    s.SetPopupBlocker(popups);
    s.SetContentFilter(box("cbContentFilter"));

    // An empty or non-numeric field stores 2000; a number under 200, say 50, stores 200.
    s.SetSlideShowInterval(qMax(200, numberOf(m_fields.value(QStringLiteral("edtSlideShowInterval")), 2000)));
    s.SetSlideShowMode(m_work.slideShowMode);

    s.SetFullScreen_ShowStatusBar(box("cbFSStatusBar"));
    s.SetFullScreen_HideTabs(box("cbFSHideTabs"));
    s.SetFullScreen_MouseMBTN(box("cbFSMiddleButton"));
    s.SetFullScreen_AutoHide(box("cbFSAutoHide"));

    s.SetTabWinDefColor(box("cbTabWinDefColor"));
    // Each colour is the swatch's colorRef property, which showSwatch sets at load and after a
    // pick.
    s.SetActiveTabColor(m_swatches.at(0)->property("colorRef").toInt());
    s.SetActiveTabFontColor(m_swatches.at(1)->property("colorRef").toInt());
    s.SetInactiveTabColor(m_swatches.at(2)->property("colorRef").toInt());
    s.SetInactiveTabFontColor(m_swatches.at(3)->property("colorRef").toInt());

    // Only the listed bits are offered; the others are written as 0.
    int download = 0;
    for (const Bit &bit : kDownloadBits) download |= box(bit.box) ? bit.bit : 0;
    s.SetDownloadAndExecution(download);

    // Starts from the stored record, so gesture values without a control here keep their stored
    // values.
    TMouseNavigation gestures = s.MouseNavigation();
    gestures.Enabled = box("cbMouseNavigation");
    gestures.ShowTrails = box("cbMouseTrails");
    // A timeout that isn't a whole number stores 500.
    gestures.TimeOut = numberOf(m_fields.value(QStringLiteral("edtMNTimeOut")), 500);
#define ONDREL_GESTURE_SAVE(Type, Field, Value, Default) \
    if constexpr (std::is_same_v<Type, QString>) takeGesture(gestures.Field, m_fields.value(QStringLiteral("edt" Value)));
    ONDREL_GESTURE_KEYS(ONDREL_GESTURE_SAVE)
#undef ONDREL_GESTURE_SAVE
    s.SetMouseNavigation(gestures);

    s.SetMDIMode(m_groups.value(QStringLiteral("rbMDIMode"))->checkedId() == 1);
}

void TFrmOptions::saveLists() {
    QList<NamedText> addOns;
    for (int i = 0; i < m_addOns->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = m_addOns->topLevelItem(i);
        // Only ticked add-ons are saved, each as its class id with its name.
        if (row->checkState(0) == Qt::Checked) addOns.append({row->text(2), row->text(0)});
    }
    m_settings.SaveEnabledAddOns(addOns);
    m_settings.WriteCustomColors(m_customColors);
    QList<NamedText> translations;
    for (int i = 0; i < m_translations->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = m_translations->topLevelItem(i);
        // Every translation row is saved in the list's current order, which the insert position
        // and moveTranslationRow decide.
        translations.append({row->text(0), row->text(1)});
    }
    m_settings.SaveTranslationEntries(translations);
    const auto texts = [](const QListWidget *list) {
        QStringList rows;
        for (int i = 0; i < list->count(); ++i)
            if (const QString text = list->item(i)->text().trimmed(); !text.isEmpty()) rows << text;
        return rows;
    };
    m_settings.SaveAllowedSites(texts(m_allowedSites));
    m_settings.SaveFilterPatterns(texts(m_patterns));
}

void TFrmOptions::updateStartUpRules() {
    const bool group = m_work.startMode == int(StartUpMode::StartUpGroup);
    m_fields.value(QStringLiteral("edtStartUpGroup"))->setEnabled(group);
    // The group field and its browse button are usable only in start-up group mode.
    m_arrows.value(QStringLiteral("btnStartUpGroup"))->setEnabled(group);
}

void TFrmOptions::updateTabRules() {
    const bool scroll = m_boxes.value(QStringLiteral("cbTabsShowUDBtn"))->isChecked();
    // The scroll mode choices depend on the up-down buttons being shown, and below the hint
    // positions depend on hints being shown.
    for (QAbstractButton *radio : m_groups.value(QStringLiteral("rbScrollActivate"))->buttons()) radio->setEnabled(scroll);
    const bool hint = m_boxes.value(QStringLiteral("cbTabsShowHint"))->isChecked();
    for (QAbstractButton *radio : m_groups.value(QStringLiteral("rbHintTop"))->buttons()) radio->setEnabled(hint);
    // Tabs at the side always take several lines.
    QCheckBox *multiLine = m_boxes.value(QStringLiteral("cbTabsMultiLine"));
    // Positions 3 and 4 are the side ones; there the box is ticked and locked, elsewhere it is
    // unlocked again without being unticked.
    const bool side = m_work.tabPosition == 3 || m_work.tabPosition == 4;
    if (side) multiLine->setChecked(true);
    multiLine->setEnabled(!side);

    const bool system = m_boxes.value(QStringLiteral("cbTabWinDefColor"))->isChecked();
    // With system colours the swatches are hidden, and the preview gets the system flag along with
    // the swatch colours.
    for (QPushButton *swatch : std::as_const(m_swatches)) swatch->setVisible(!system);
    const auto colorOf = [this](int i, QPalette::ColorRole role) {
        // Each swatch's colorRef goes to ColorOfRef with a palette colour as the second argument:
        // Button for the background swatches 0 and 2, WindowText for the font swatches 1 and 3.
        return ColorOfRef(m_swatches.at(i)->property("colorRef").toInt(), palette().color(role));
    };
    m_preview->setColors(system, colorOf(0, QPalette::Button), colorOf(1, QPalette::WindowText), colorOf(2, QPalette::Button),
                         colorOf(3, QPalette::WindowText));
    m_preview->setCaptions(m_activeTabCaption->text(), m_inactiveTabCaption->text());
}

void TFrmOptions::updateMouseRules() {
    const bool enabled = m_boxes.value(QStringLiteral("cbMouseNavigation"))->isChecked();
    QCheckBox *trails = m_boxes.value(QStringLiteral("cbMouseTrails"));
    trails->setEnabled(enabled);
    // Trails are ticked only when navigation is enabled and the stored setting is on, so enabling
    // navigation again shows the stored choice rather than an earlier tick made in this dialog.
    trails->setChecked(enabled && m_settings.MN_ShowTrails());
}

void TFrmOptions::smartFilterClicked(bool ticked) {
    QCheckBox *trusted = m_boxes.value(QStringLiteral("cbPopupTrusted"));
    QCheckBox *allowed = m_boxes.value(QStringLiteral("cbPopupAllowed"));
    // Trusted and allowed can only be changed while the smart filter is ticked.
    trusted->setEnabled(ticked);
    allowed->setEnabled(ticked);
    // Ticking smart unticks the engine box and restores trusted and allowed from the stored bits 2
    // and 4; unticking it ticks both.
    if (ticked) {
        m_boxes.value(QStringLiteral("cbPopupEngine"))->setChecked(false);
        trusted->setChecked(m_settings.PopupBlocker() & 2);
        allowed->setChecked(m_settings.PopupBlocker() & 4);
    } else {
        trusted->setChecked(true);
        allowed->setChecked(true);
    }
}

void TFrmOptions::enginePopupClicked(bool ticked) {
    // Unticking the engine box changes nothing else; ticking it unticks smart and applies smart's
    // unticked rule, leaving trusted and allowed ticked and disabled.
    if (!ticked) return;
    m_boxes.value(QStringLiteral("cbPopupSmart"))->setChecked(false);
    smartFilterClicked(false);
}

void TFrmOptions::chooseGroup() {
    // The file dialog comes from m_services and starts in the groups folder; a cancelled choice
    // returns an empty name and leaves the field as it was.
    const QString file =
        m_services.openFile(this, QString(), ShellFolders::GroupsFolder(), QStringLiteral("Group Files (*.KRGrp)"));
    if (!file.isEmpty()) m_fields.value(QStringLiteral("edtStartUpGroup"))->setText(file);
}

void TFrmOptions::showSwatch(QPushButton *swatch, int colorRef) {
    // The colour reference is kept as the colorRef property, which saveControls, pickColor and
    // updateTabRules read back.
    swatch->setProperty("colorRef", colorRef);
    // Swatches 1 and 3 are the font colours, so their palette colour is WindowText; the others
    // take Button.
    const bool text = swatch == m_swatches.value(1) || swatch == m_swatches.value(3);
    const QColor color = ColorOfRef(colorRef, palette().color(text ? QPalette::WindowText : QPalette::Button));
    swatch->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid #555; }").arg(color.name()));
}

void TFrmOptions::pickColor(QPushButton *swatch) {
    QColorDialog dialog(this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    QList<QColor> given;
    // Each of the 16 custom colours is parsed from the hex after '=' in its entry; a missing entry
    // or one that doesn't parse is offered as 0xFFFFFF.
    for (int i = 0; i < 16; ++i) {
        bool ok = false;
        const int ref = m_customColors.value(i).section(QLatin1Char('='), 1).toInt(&ok, 16);
        given << ColorOfRef(ok ? ref : 0xFFFFFF, Qt::white);
        // given keeps what was offered, so that changes can be found after the dialog closes.
        QColorDialog::setCustomColor(i, given.last());
    }
    const bool text = swatch == m_swatches.value(1) || swatch == m_swatches.value(3);
    dialog.setCurrentColor(
        ColorOfRef(swatch->property("colorRef").toInt(), palette().color(text ? QPalette::WindowText : QPalette::Button)));
    // m_services.chooseColor, when set, runs the dialog in place of exec.
    const bool chosen = m_services.chooseColor ? m_services.chooseColor(dialog) : dialog.exec() == QDialog::Accepted;
    // A custom colour the person changed replaces the stored one; the others stay as stored.
    for (int i = 0; i < 16 && i < m_customColors.size(); ++i)
        if (QColorDialog::customColor(i) != given.at(i))
            m_customColors[i] = m_customColors[i].section(QLatin1Char('='), 0, 0) + QLatin1Char('=') +
                                refText(RefOfColor(QColorDialog::customColor(i)));
    // Custom colour changes are kept even when the pick is cancelled; each keeps its name before
    // '=' and gets refText's six digits, and entries beyond the stored list's size are not added.
    if (!chosen) return;
    showSwatch(swatch, RefOfColor(dialog.currentColor()));
    updateTabRules();
}

void TFrmOptions::addListRow(QListWidget *list, QLineEdit *field, const QString &text) {
    // An empty text is ignored.
    if (text.isEmpty()) return;
    for (int i = 0; i < list->count(); ++i) {
        // A row equal to the text, ignoring case, is selected and shown instead of a duplicate,
        // and the field keeps its text in that case.
        if (list->item(i)->text().compare(text, Qt::CaseInsensitive) != 0) continue;
        list->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
        list->scrollToItem(list->item(i));
        return;
    }
    auto *row = new QListWidgetItem(text);
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    row->setToolTip(text);
    // The new row goes above the current row when it is selected, or at the top otherwise.
    const int at = list->currentRow() >= 0 && list->currentItem()->isSelected() ? list->currentRow() : 0;
    list->insertItem(at, row);
    list->setCurrentItem(row, QItemSelectionModel::ClearAndSelect);
    list->scrollToItem(row);
    list->setFocus();
    field->clear();
}

void TFrmOptions::deleteSelectedRows(QListWidget *list) {
    int first = -1;
    // Walking from the end keeps the lower indexes valid while rows are taken out; first ends as
    // the lowest deleted index.
    for (int i = list->count() - 1; i >= 0; --i) {
        if (!list->item(i)->isSelected()) continue;
        first = i;
        delete list->takeItem(i);
    }
    if (first < 0 || list->count() == 0) return;
    // Example: deleting rows 1 and 3 of five leaves three rows and selects row 1; deleting the
    // last rows selects the new last one.
    list->setCurrentRow(qMin(first, list->count() - 1), QItemSelectionModel::ClearAndSelect);
}

void TFrmOptions::findAsYouType(const QString &text) {
    if (text.isEmpty()) return;
    int found = -1;
    // Rows that start with the text, ignoring case, win; the second pass, over rows that contain
    // it, only runs when no row starts with it.
    for (int i = 0; i < m_patterns->count() && found < 0; ++i)
        if (StartsWithNoCase(m_patterns->item(i)->text(), text)) found = i;
    for (int i = 0; i < m_patterns->count() && found < 0; ++i)
        if (PosNoCase(text, m_patterns->item(i)->text()) > 0) found = i;
    if (found < 0) return;
    m_patterns->setCurrentRow(found, QItemSelectionModel::ClearAndSelect);
    m_patterns->scrollToItem(m_patterns->item(found));
}

void TFrmOptions::importPatterns() {
    const QString file = m_services.openFile(this, QString(), QString(), QStringLiteral("URL List Files (*.txt);;All Files (*)"));
    if (file.isEmpty()) return;
    // A failed read reports its reason through m_services.inform and adds nothing.
    const FileContents contents = ReadRegularFile(file, FileLimit::Profile);
    if (!contents.ok()) {
        m_services.inform(this, contents.reason);
        return;
    }
    QStringList rows;
    for (int i = 0; i < m_patterns->count(); ++i) rows << m_patterns->item(i)->text();
    // ImportedPatterns gets the rows already listed along with the file's bytes; each pattern it
    // returns is appended as an editable row.
    for (const QString &pattern : ImportedPatterns(*contents.bytes, rows)) {
        auto *row = new QListWidgetItem(pattern, m_patterns);
        row->setFlags(row->flags() | Qt::ItemIsEditable);
        row->setToolTip(pattern);
    }
}

void TFrmOptions::showFilterLists() {
    // The lists' dialog stores its own changes of the switch and the patterns at once: the page
    // takes them over, keeping what was changed here before.
    const bool switchBefore = m_settings.ContentFilter();
    const QStringList before = m_settings.FilterPatterns();
    m_services.showFilterLists(this);
    if (m_settings.ContentFilter() != switchBefore)
        m_boxes.value(QStringLiteral("cbContentFilter"))->setChecked(m_settings.ContentFilter());
    const QStringList after = m_settings.FilterPatterns();
    // Rows stored before and gone afterwards are removed; rows added in this dialog and not yet
    // stored stay, since they aren't in before.
    for (int i = m_patterns->count() - 1; i >= 0; --i)
        if (before.contains(m_patterns->item(i)->text()) && !after.contains(m_patterns->item(i)->text()))
            delete m_patterns->takeItem(i);
    for (const QString &pattern : after) {
        // Patterns the lists' dialog added are appended unless the list already has them;
        // MatchFixedString compares without regard to case.
        if (before.contains(pattern) || !m_patterns->findItems(pattern, Qt::MatchFixedString).isEmpty()) continue;
        auto *row = new QListWidgetItem(pattern, m_patterns);
        row->setFlags(row->flags() | Qt::ItemIsEditable);
        row->setToolTip(pattern);
    }
}

void TFrmOptions::exportPatterns() {
    const QString file = m_services.saveFile(this, QString(), QString(), QStringLiteral("URL List Files (*.txt);;All Files (*)"),
                                             QStringLiteral("txt"));
    if (file.isEmpty()) return;
    QByteArray bytes;
    // One UTF-8 line per row, each ended by a newline, in the list's order.
    for (int i = 0; i < m_patterns->count(); ++i) bytes += m_patterns->item(i)->text().toUtf8() + '\n';
    WriteWholeFile(file, bytes);  // a failed write leaves the file as it was
}

void TFrmOptions::translationInsert() {
    QLineEdit *title = m_fields.value(QStringLiteral("edtTransTitle"));
    QLineEdit *url = m_fields.value(QStringLiteral("edtTransURL"));
    // A URL without the translation placeholder is refused with a message naming the parameters
    // that TranslationParameters gives.
    if (!HasTranslationPlaceholder(url->text())) {
        m_services.inform(this, Msg("CKR_UrlMustInclude").replace(QLatin1String("%s"), TranslationParameters()));
        return;
    }
    QTreeWidgetItem *selected = m_translations->currentItem();
    // Inserted above the selected row, or at the top when none is selected.
    const int at = selected && selected->isSelected() ? m_translations->indexOfTopLevelItem(selected) : 0;
    auto *row = new QTreeWidgetItem({title->text(), url->text()});
    m_translations->insertTopLevelItem(at, row);
    m_translations->setCurrentItem(row);
    title->clear();
    url->clear();
}

void TFrmOptions::translationUpdate() {
    QTreeWidgetItem *row = m_translations->currentItem();
    if (!row) return;
    QLineEdit *title = m_fields.value(QStringLiteral("edtTransTitle"));
    QLineEdit *url = m_fields.value(QStringLiteral("edtTransURL"));
    row->setText(0, title->text());
    row->setText(1, url->text());
    title->clear();
    url->clear();
    // The update button is disabled after use; updateListButtons enables it again while a
    // translation is selected.
    m_buttons.value(QStringLiteral("btnTransUpdate"))->setEnabled(false);
}

void TFrmOptions::moveTranslationRow(int step) {
    QTreeWidgetItem *row = m_translations->currentItem();
    if (!row) return;
    const int from = m_translations->indexOfTopLevelItem(row);
    const int to = from + step;
    // Moves past either end do nothing.
    if (to < 0 || to >= m_translations->topLevelItemCount()) return;
    m_translations->takeTopLevelItem(from);
    // Example: rows A, B, C with B current and step 1: B is taken from index 1, leaving A, C, and
    // inserted at 2, giving A, C, B.
    m_translations->insertTopLevelItem(to, row);
    m_translations->setCurrentItem(row);
    m_translations->scrollToItem(row);
}

void TFrmOptions::updateListButtons() {
    // Each list's delete and edit buttons follow whether it has a selection; all four translation
    // buttons follow the translation list.
    const bool site = !m_allowedSites->selectedItems().isEmpty();
    m_buttons.value(QStringLiteral("btnAllowedDelete"))->setEnabled(site);
    m_buttons.value(QStringLiteral("btnAllowedEdit"))->setEnabled(site);
    const bool pattern = !m_patterns->selectedItems().isEmpty();
    m_buttons.value(QStringLiteral("btnFilterDelete"))->setEnabled(pattern);
    m_buttons.value(QStringLiteral("btnFilterEdit"))->setEnabled(pattern);
    const bool translation = !m_translations->selectedItems().isEmpty();
    for (const char *name : {"btnTransDelete", "btnTransUpdate"}) m_buttons.value(QLatin1String(name))->setEnabled(translation);
    for (const char *name : {"btnTransUp", "btnTransDown"}) m_arrows.value(QLatin1String(name))->setEnabled(translation);
}

}  // namespace ondrel
