/*
 * Implements the main window's editable address combo box together with its own suggestion popup.
 * Typing goes from textEdited to onTextEdited and then showSuggestions, which fills a frameless
 * QListWidget from m_suggestions and may complete the text inline; m_suggestions follows a
 * HistoryStore through its signals. Keys reach editKey and suggestionKey through the event filter
 * installed on the box and on its line edit. Entering text runs AddressToURL and then accept,
 * which lists the text, stores it in the settings, emits urlSelected and has OpenAddress load it.
 * m_entered and m_leftAddress let ShowAddress keep the entered text while the old page still
 * reports its own address.
 */
#include "AddressBox.h"

#include "common/BrowserEnums.h"
#include "common/DropData.h"
#include "history/HistoryStore.h"
#include "host/ZTWebBrowser.h"
#include "i18n/Messages.h"
#include "i18n/TkrTrans.h"
#include "nav/ConnectionState.h"
#include "nav/SuggestionDelegate.h"
#include "nav/UrlFunctions.h"
#include "pages/PageArea.h"
#include "settings/TkrSettings.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDrag>
#include <QDropEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QUrl>

namespace ondrel {

namespace {

constexpr int kUrlRole = SuggestionDelegate::kUrlRole;
// Holds each suggestion's source, so that deleteSuggestion can tell history entries from the
// others.
constexpr int kSourceRole = Qt::UserRole + 1;
// Caps both the number of suggestions asked for and the number of rows that placeSuggestions sizes
// the popup for.
constexpr int kMaxSuggestions = 10;
// The suggestions are at least this wide, when the box is narrower.
constexpr int kMinSuggestionWidth = 640;
// Pixels the mouse must move on either axis, with the icon pressed, before a page drag starts.
constexpr int kDragDistance = 5;

// Keys the box takes before the window's shortcuts while its suggestions are open.
bool isSuggestionKey(const QKeyEvent &event) {
    // Any modifier other than the keypad flag makes the key a shortcut, not list navigation. The
    // keypad flag is masked off so that the number-pad Enter still counts.
    if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Escape:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

}  // namespace

TkrURLBox::TkrURLBox(TkrSettings &settings, PageArea &pages, QWidget *parent)
    : QComboBox(parent), m_settings(settings), m_pages(pages) {
    setObjectName(QStringLiteral("cbURL"));
    setEditable(true);
    setCompleter(nullptr);  // the box completes from its own suggestions
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(15);
    setMinimumWidth(300);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAcceptDrops(true);
    lineEdit()->setAcceptDrops(false);  // drops are the box's own
    addItems(m_settings.TypedURLs());
    // The typed addresses fill the drop-down list, but the box itself starts empty instead of
    // showing the first of them.
    setEditText(QString());
    // The typed addresses erased (the history eraser): the drop-down list goes with them.
    connect(&m_settings, &TkrSettings::settingChanged, this, [this](const QString &section, const QString &) {
        // Only a TypedURLs change that leaves the list empty clears the drop-down. The edit text
        // is saved and put back because clear() empties it as well.
        if (section != QLatin1String("TypedURLs") || !m_settings.TypedURLs().isEmpty()) return;
        const QString text = currentText();
        clear();
        setEditText(text);
    });

    // The icon is an action at the left edge of the line edit. Its button is found among the line
    // edit's QToolButton children and filtered, so that pressing the button and moving the mouse
    // can start a drag.
    m_icon = lineEdit()->addAction(IconOf(QString()), QLineEdit::LeadingPosition);
    for (QToolButton *button : lineEdit()->findChildren<QToolButton *>())
        if (button->defaultAction() == m_icon) button->installEventFilter(this);
    // Keys and focus come to the box itself, which hands them to its line edit without event
    // filters; a key sent to the line edit itself comes through its filter.
    installEventFilter(this);
    lineEdit()->installEventFilter(this);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstUrlSuggestions"));
    // Placed by the program, not the window manager, and never focused: the keys stay in the box.
    m_list->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
    m_list->setAttribute(Qt::WA_ShowWithoutActivating);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setIconSize(QSize(16, 16));
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_delegate = new SuggestionDelegate(m_list);
    m_list->setItemDelegate(m_delegate);
    // A click takes the row's address and enters it as it is, without the AddressToURL conversion.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        takeSuggestion(m_list->row(item));
        accept(currentText());
    });

    m_go = new QAction(QApplication::style()->standardIcon(QStyle::SP_ArrowRight), QString(), this);
    m_go->setObjectName(QStringLiteral("actOther_UrlBox_Go"));
    // These actions get their captions and hints from the built-in FrmMain section, by their
    // object names, at the moment they are created.
    ApplyBuiltInText(*m_go, QStringLiteral("FrmMain"));
    connect(m_go, &QAction::triggered, this, &TkrURLBox::go);
    m_translationMenu = new QMenu(this);
    m_translationMenu->setObjectName(QStringLiteral("pmWebProxy"));
    // Enabled once the window gives it the options dialog's translation page.
    m_customizeTranslation = new QAction(this);
    m_customizeTranslation->setObjectName(QStringLiteral("actOther_CustomizeWebProxy"));
    ApplyBuiltInText(*m_customizeTranslation, QStringLiteral("FrmMain"));
    m_customizeTranslation->setEnabled(false);
    connect(m_translationMenu, &QMenu::aboutToShow, this, &TkrURLBox::rebuildTranslationMenu);
    m_go->setMenu(m_translationMenu);
    m_addressesInNewTab = new QAction(this);
    m_addressesInNewTab->setObjectName(QStringLiteral("actOptions_AddressBarNewTab"));
    ApplyBuiltInText(*m_addressesInNewTab, QStringLiteral("FrmMain"));
    m_addressesInNewTab->setCheckable(true);
    // The check mark mirrors one bit of the OpenNewTab setting. Triggering flips just that bit
    // with XOR, and the settingChanged connection below keeps the check mark right when the
    // setting changes anywhere else.
    m_addressesInNewTab->setChecked(m_settings.OpenNewTab() & OpenNewTabBits::AddressBarInNewPage);
    connect(m_addressesInNewTab, &QAction::triggered, this,
            [this] { m_settings.SetOpenNewTab(m_settings.OpenNewTab() ^ OpenNewTabBits::AddressBarInNewPage); });
    connect(&m_settings, &TkrSettings::settingChanged, m_addressesInNewTab, [this](const QString &, const QString &name) {
        if (name == QLatin1String("OpenNewTab"))
            m_addressesInNewTab->setChecked(m_settings.OpenNewTab() & OpenNewTabBits::AddressBarInNewPage);
    });
    m_focus = new QAction(this);
    m_focus->setObjectName(QStringLiteral("actOther_SetFocusToUrlBox"));
    ApplyBuiltInText(*m_focus, QStringLiteral("FrmMain"));
    // F6 and Alt+D both focus the box and select its text. Ctrl+A in editKey goes through this
    // same action.
    m_focus->setShortcuts({QKeySequence(Qt::Key_F6), QKeySequence(Qt::ALT | Qt::Key_D)});
    connect(m_focus, &QAction::triggered, this, [this] {
        setFocus(Qt::ShortcutFocusReason);
        lineEdit()->selectAll();
    });

    connect(lineEdit(), &QLineEdit::textEdited, this, &TkrURLBox::onTextEdited);
    connect(this, &QComboBox::editTextChanged, this, &TkrURLBox::onTextChanged);
    // An item taken from the open list counts as entered, without conversion.
    connect(this, &QComboBox::activated, this, [this](int index) {
        const QString text = itemText(index);
        if (text.isEmpty()) return;
        setEditText(text);
        lineEdit()->selectAll();
        accept(text);
    });
    // Another page, or a load that ended without a new address, shows the page's own address.
    connect(&m_pages, &PageArea::activePageChanged, this, [this] { m_entered.clear(); });
    connect(&m_pages, &PageArea::loadingChanged, this, [this] {
        if (!m_pages.IsLoading()) m_entered.clear();
    });
    // A blank page becoming active empties the box and focuses it for typing.
    connect(&m_pages, &PageArea::activeBlankPageShown, this, [this] {
        setEditText(QString());
        setFocus();
    });
    // Sets the icon and the Go tool tip for the initial empty text.
    onTextChanged(QString());
    // The Go button's hint names the address in the language in effect.
    if (MessageTable *table = InstalledMessageTable())
        connect(table, &MessageTable::changed, this,
                [this] { m_go->setToolTip(Msg("CKR_GotoPage") + QLatin1Char(' ') + currentText()); });
    // runDrag holds the step that startIconDrag calls. By default it runs a QDrag offering copy or
    // link, with the current icon at 16 by 16 pixels; exec blocks until the drag ends.
    runDrag = [this](QMimeData *data) {
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        drag->setPixmap(m_icon->icon().pixmap(16, 16));
        drag->exec(Qt::CopyAction | Qt::LinkAction);
    };
}

// Turns typed text into an address. Empty text gives the search engine's template with nothing
// filled in. A held modifier picks a template, checked as Ctrl+Shift, then Ctrl, then Shift, then
// Alt, so Ctrl+Alt uses the Ctrl template. Text containing none of ':', '.', '/' or '\' becomes a
// search, and anything else is returned trimmed. Example: "weather" becomes the search template
// expanded with "weather", while " example.org " comes back as "example.org".
QString TkrURLBox::AddressToURL(const QString &text, Qt::KeyboardModifiers modifiers, const TkrSettings &settings) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return ExpandURLTemplate(settings.SearchEngine(), QString());
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    if (ctrl && shift) return ExpandURLTemplate(settings.Domain_CtrlShift(), trimmed);
    if (ctrl) return ExpandURLTemplate(settings.Domain_Ctrl(), trimmed);
    if (shift) return ExpandURLTemplate(settings.Domain_Shift(), trimmed);
    if (modifiers & Qt::AltModifier) return ExpandURLTemplate(settings.Domain_Alt(), trimmed);
    static const QString addressChars = QStringLiteral(":./\\");
    if (std::none_of(addressChars.begin(), addressChars.end(), [&](QChar c) { return trimmed.contains(c); }))
        return ExpandURLTemplate(settings.SearchEngine(), trimmed);
    return trimmed;
}

TkrURLBox::IconKind TkrURLBox::IconKindOf(const QString &text) {
    if (text.startsWith(QLatin1String("\\\\"))) return IconKind::Html;
    const QFileInfo info(text);
    const bool exists = !text.isEmpty() && info.exists();
    if ((text.startsWith(QLatin1String("http"), Qt::CaseInsensitive) || !exists) &&
        !text.startsWith(QLatin1String("file://"), Qt::CaseInsensitive))
        return exists && info.isDir() ? IconKind::Folder : IconKind::Html;
    return exists && info.isDir() ? IconKind::Folder : IconKind::File;
}

// A file's icon is looked up from the path that FileURLToPath gives and falls back to the style's
// generic file icon. A page prefers the theme's "text-html" icon.
QIcon TkrURLBox::IconOf(const QString &text) {
    QStyle *style = QApplication::style();
    switch (IconKindOf(text)) {
    case IconKind::Folder:
        return QIcon::fromTheme(QStringLiteral("folder"), style->standardIcon(QStyle::SP_DirIcon));
    case IconKind::File: {
        const QIcon icon = QFileIconProvider().icon(QFileInfo(FileURLToPath(text)));
        return icon.isNull() ? style->standardIcon(QStyle::SP_FileIcon) : icon;
    }
    case IconKind::Html:
        break;
    }
    return QIcon::fromTheme(QStringLiteral("text-html"), style->standardIcon(QStyle::SP_FileIcon));
}

void TkrURLBox::SetHistory(HistoryStore *history) {
    // Disconnects the previous store first, so its signals no longer reach this box. It then
    // reloads every suggestion from the new store, or empties them for nullptr, and afterwards
    // follows visits, title changes, removals and resets one at a time.
    if (m_history) disconnect(m_history, nullptr, this, nullptr);
    m_history = history;
    m_suggestions.Load(history ? history->EntriesByTime() : QList<HistoryEntry>{});
    if (!history) return;
    history->ChangedElsewhere();  // the baseline for noticing other processes' visits
    connect(history, &HistoryStore::visitRecorded, this, [this](const HistoryEntry &e) { m_suggestions.Upsert(e); });
    connect(history, &HistoryStore::titleChanged, this,
            [this](const QString &url, const QString &title) { m_suggestions.SetTitle(url, title); });
    connect(history, &HistoryStore::urlRemoved, this, [this](const QString &url) { m_suggestions.Remove(url); });
    connect(history, &HistoryStore::reset, this, [this] { m_suggestions.Load(m_history->EntriesByTime()); });
    // Words typed while the history was being indexed get their suggestions now.
    if (lineEdit()->hasFocus() && !m_typed.isEmpty() && currentText() == m_typed) showSuggestions(m_typed);
}

void TkrURLBox::ShowAddress(const QString &address) {
    // While an entered address is pending and the page still reports the address it was left at,
    // the box keeps showing the entered text and puts it back if something replaced it. Example:
    // "example.org" entered on "a.com"; a report of "a.com" keeps "example.org" in the box.
    if (!m_entered.isEmpty() && address == m_leftAddress) {
        if (currentText() != m_entered) setEditText(m_entered);
        return;
    }
    // Any other address ends the pending state, and it is shown only while the box has no focus,
    // so text being typed is not overwritten.
    m_entered.clear();
    if (!hasFocus()) setEditText(address);
}

void TkrURLBox::OpenAddress(const QString &text) {
    // Nothing happens without a current page: the window opens a page whenever the last one goes.
    const QString address = text.trimmed();
    TkrWebBrowser *active = m_pages.ActivePageBrowser();
    if (address.isEmpty() || !active) return;
    setEditText(address);
    const bool toNewPage = (m_settings.OpenNewTab() & OpenNewTabBits::AddressBarInNewPage) != 0;
    // A blank page is always reused. Any other page gives way to a new one when it is locked or
    // when the setting sends addresses to new pages.
    const bool newPage = (m_pages.IsPageLocked(active) || toNewPage) && !m_pages.IsBlankPage(active);
    // Records the display address of the page being left, or empty text for a blank page;
    // ShowAddress compares incoming reports against it.
    m_leftAddress = !m_pages.IsBlankPage(active) ? PageArea::DisplayAddress(active->CurrentURL()) : QString();
    m_entered = address;
    if (newPage) m_pages.OpenPage(address, true, LoadKind::Navigate, true);
    else m_pages.LoadIntoPage(active, address, LoadKind::Navigate);
}

void TkrURLBox::Enter(Qt::KeyboardModifiers modifiers) {
    // The converted address replaces the typed text in the box before it is accepted.
    const QString address = AddressToURL(currentText(), modifiers, m_settings);
    setEditText(address);
    accept(address);
}

void TkrURLBox::accept(const QString &text) {
    // The popup closes first. urlSelected is emitted after the text has been listed and saved, and
    // before the load starts.
    hideSuggestions();
    m_lastAccepted = text;
    AddToHistory(text);
    Q_EMIT urlSelected(text);
    OpenAddress(text);
}

void TkrURLBox::AddToHistory(const QString &text) {
    const QString shown = currentText();
    // The text moves to the top of the drop-down list: an exact, case-sensitive duplicate is
    // removed first, and the list is then cut to 30 entries. Inserting and removing items can
    // change the edit text, so the text shown is saved and put back.
    if (const int at = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive); at >= 0) removeItem(at);
    insertItem(0, text);
    while (count() > 30) removeItem(count() - 1);
    setEditText(shown);
    // Only non-empty text goes into the settings' typed addresses.
    if (!text.isEmpty()) m_settings.AddTypedURL(text);
}

// Builds the address of a translation service. Empty text or an empty template gives empty text,
// which TranslatePage treats as nothing to open. For about:blank, every %s (in any letter case) is
// removed from the template.
QString TkrURLBox::TranslationAddress(const QString &text, const QString &serviceTemplate) {
    if (text.isEmpty() || serviceTemplate.isEmpty()) return {};
    if (text.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0)
        return QString(serviceTemplate).remove(QLatin1String("%s"), Qt::CaseInsensitive);
    static const QLatin1String cancelled("cancl.htm#");
    if (const qsizetype at = text.toLower().indexOf(cancelled); at >= 0)
        return QString(serviceTemplate).replace(QLatin1String("%s"), text.mid(at + cancelled.size()), Qt::CaseInsensitive);
    return ExpandURLTemplate(serviceTemplate, text);
}

void TkrURLBox::TranslatePage(const QString &serviceTemplate) {
    QString text = currentText();
    // An empty box falls back to the active page's own address.
    if (text.isEmpty())
        if (TkrWebBrowser *active = m_pages.ActivePageBrowser()) text = active->CurrentURL();
    const QString address = TranslationAddress(text, serviceTemplate);
    if (!address.isEmpty()) OpenAddress(address);
}

void TkrURLBox::SetTranslationCustomizer(std::function<void()> customize) {
    // An empty function disables the action. The earlier customizer is disconnected first, so a
    // second call replaces it rather than adding to it.
    m_customizeTranslation->setEnabled(bool(customize));
    disconnect(m_customizeTranslation, &QAction::triggered, this, nullptr);
    if (customize) connect(m_customizeTranslation, &QAction::triggered, this, std::move(customize));
}

void TkrURLBox::rebuildTranslationMenu() {
    const auto entries = m_settings.TranslationMenuEntries();
    // When TranslationMenuEntries gives nothing, the menu keeps the contents it was last built
    // with. Otherwise it is rebuilt, with each entry named "-" becoming a separator.
    if (!entries) return;
    m_translationMenu->clear();
    for (const NamedText &entry : *entries) {
        if (entry.name == QLatin1String("-")) m_translationMenu->addSeparator();
        else m_translationMenu->addAction(entry.name, this, [this, service = entry.text] { TranslatePage(service); });
    }
    m_translationMenu->addSeparator();
    // clear() deletes only the actions the menu owns. This action belongs to the box, so it
    // survives and is appended again at the end.
    m_translationMenu->addAction(m_customizeTranslation);
}

void TkrURLBox::showPopup() {
    // While working offline, typed addresses that cannot be shown are drawn grey.
    // A change of the current item's data would put that item's text in the box: the
    // text as it is stays.
    const QString shown = currentText();
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    for (int i = 0; i < count(); ++i) {
        const QVariant colour = ConnectionState::Instance().KnownUnavailable(itemText(i)) ? QVariant(grey) : QVariant();
        // The item data is written only when the colour really differs, which keeps item changes
        // to a minimum.
        if (itemData(i, Qt::ForegroundRole) != colour) setItemData(i, colour, Qt::ForegroundRole);
    }
    if (currentText() != shown) setEditText(shown);
    QComboBox::showPopup();
}

void TkrURLBox::go() {
    const QString text = currentText().trimmed();
    // Go converts the text without modifiers and calls OpenAddress directly, so the text is not
    // put in the drop-down list, not stored in the settings and no urlSelected is emitted.
    if (!text.isEmpty()) OpenAddress(AddressToURL(text, Qt::NoModifier, m_settings));
}

// ---- typing and suggestions ----

void TkrURLBox::ShowPageIcon(const QIcon &icon) {
    // The page icon is tied to the text shown at this moment. onTextChanged uses it only while the
    // box still holds that exact text, and otherwise falls back to IconOf.
    m_pageIcon = icon;
    m_pageIconText = currentText();
    m_icon->setIcon(icon.isNull() ? IconOf(m_pageIconText) : icon);
}

QIcon TkrURLBox::ShownIcon() const { return m_icon->icon(); }

void TkrURLBox::onTextChanged(const QString &text) {
    // Any change of text closes the combo box's own drop-down list.
    if (view()->isVisible()) hidePopup();
    m_icon->setIcon(!m_pageIcon.isNull() && text == m_pageIconText ? m_pageIcon : IconOf(text));
    m_go->setToolTip(Msg("CKR_GotoPage") + QLatin1Char(' ') + text);
}

void TkrURLBox::onTextEdited(const QString &text) {
    // m_typed is the text as typed, without inline completion. Up or Down past the ends of the
    // list, and Escape, put it back.
    m_typed = text;
    showSuggestions(text);
}

void TkrURLBox::showSuggestions(const QString &text) {
    m_list->clear();
    // Text that is empty or only whitespace hides the popup instead of searching.
    if (text.trimmed().isEmpty()) {
        hideSuggestions();
        return;
    }
    QStringList typed;
    for (int i = 0; i < count(); ++i) typed << itemText(i);
    // The entries of the drop-down list and the current time in milliseconds go to Suggest
    // together with the trimmed words, which are also given to the delegate.
    const auto suggestions = m_suggestions.Suggest(text.trimmed(), typed, QDateTime::currentMSecsSinceEpoch(), kMaxSuggestions);
    m_delegate->setWords(text.trimmed());
    for (const UrlSuggestion &s : suggestions) {
        auto *item =
            new QListWidgetItem(IconOf(s.url), s.title.isEmpty() ? s.url : s.title + QStringLiteral("  \u2014  ") + s.url);
        item->setData(kUrlRole, s.url);
        item->setData(SuggestionDelegate::kTitleRole, s.title);
        item->setData(kSourceRole, int(s.source));
        item->setToolTip(s.url);
        m_list->addItem(item);
    }
    if (suggestions.isEmpty()) {
        hideSuggestions();
        return;
    }
    // No inline completion right after Backspace or Delete; otherwise deleting the selected
    // completion would bring it straight back.
    if (!m_deleting) {
        const QString completed = UrlSuggestions::InlineCompletion(text, suggestions);
        if (completed.size() > text.size()) {
            lineEdit()->setText(completed);
            // The selection starts at the end and runs backwards over the added part, so the next
            // keystroke replaces it. Example: "exa" completed to "example.org" gives
            // setSelection(11, -8), which selects "mple.org".
            lineEdit()->setSelection(int(completed.size()), -int(completed.size() - text.size()));
        }
    }
    placeSuggestions();
    m_list->show();
}

void TkrURLBox::placeSuggestions() {
    // The height is the row count times the first row's height, plus the frame on both edges. The
    // width is at least kMinSuggestionWidth, but never wider than the screen.
    const int rows = qMin(m_list->count(), kMaxSuggestions);
    QSize size(qMax(width(), kMinSuggestionWidth), rows * m_list->sizeHintForRow(0) + 2 * m_list->frameWidth());
    QPoint at = mapToGlobal(QPoint(0, height()));
    // Inside the screen: shifted left at its right edge, above the box at its bottom.
    if (const QScreen *shown = screen()) {
        const QRect area = shown->availableGeometry();
        size.setWidth(qMin(size.width(), area.width()));
        // The left edge is kept inside the available area. Example: a popup 640 wide under a box
        // at x 1500, on a screen 1920 wide, moves to x 1280.
        at.setX(qBound(area.left(), at.x(), area.right() + 1 - size.width()));
        // When the popup would pass the bottom of the screen, it is placed directly above the box
        // instead.
        if (at.y() + size.height() > area.bottom() + 1) at.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
    }
    m_list->setFixedSize(size);
    m_list->move(at);
}

void TkrURLBox::hideSuggestions() {
    m_list->hide();
    // Clearing the current row makes Up and Down start again from no selection.
    m_list->setCurrentRow(-1);
}

void TkrURLBox::takeSuggestion(int row) {
    // Rows out of range are ignored. Otherwise the row's url goes into the box with the cursor at
    // its end and nothing selected.
    if (row < 0 || row >= m_list->count()) return;
    const QString url = m_list->item(row)->data(kUrlRole).toString();
    hideSuggestions();
    setEditText(url);
    lineEdit()->end(false);
}

void TkrURLBox::deleteSuggestion(int row) {
    QListWidgetItem *item = m_list->item(row);
    // Only history suggestions can be deleted. The url is removed from both the suggestion index
    // and the store, and the selection moves to the same row, or to the new last row.
    if (!item || item->data(kSourceRole).toInt() != UrlSuggestion::History) return;
    const QString url = item->data(kUrlRole).toString();
    m_suggestions.Remove(url);
    if (m_history) m_history->DeleteUrl(url);
    delete m_list->takeItem(row);
    if (m_list->count() == 0) hideSuggestions();
    else m_list->setCurrentRow(qMin(row, m_list->count() - 1));
}

bool TkrURLBox::suggestionKey(QKeyEvent *event) {
    const int row = m_list->currentRow();
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
        const int next =
            event->key() == Qt::Key_Down ? (row + 1 < m_list->count() ? row + 1 : -1) : (row < 0 ? m_list->count() - 1 : row - 1);
        m_list->setCurrentRow(next);
        lineEdit()->setText(next < 0 ? m_typed : m_list->item(next)->data(kUrlRole).toString());
        return true;
    }
    case Qt::Key_Escape:
        hideSuggestions();
        lineEdit()->setText(m_typed);
        return true;
    case Qt::Key_Delete:
        // Delete, Tab and Return with no row selected return false, so editKey handles them in the
        // usual way.
        if (row < 0) return false;
        deleteSuggestion(row);
        return true;
    case Qt::Key_Tab:
        if (row < 0) return false;
        takeSuggestion(row);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (row < 0) return false;
        takeSuggestion(row);
        accept(currentText());
        return true;
    default:
        return false;
    }
}

bool TkrURLBox::editKey(QKeyEvent *event) {
    // Set on every key, before the line edit handles it, so that showSuggestions, running from the
    // textEdited signal this key causes, knows whether to complete inline.
    m_deleting = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    if (m_list->isVisible() && suggestionKey(event)) return true;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // While the combo box's drop-down list is open, Return is left to the combo box so that it
        // activates the chosen item.
        if (view()->isVisible()) return false;
        Enter(modifiers);
        return true;
    case Qt::Key_Down:
        // Down opens the list of typed addresses instead of the suggestions. Up is swallowed, so
        // the combo box does not step through its items.
        hideSuggestions();
        showPopup();
        return true;
    case Qt::Key_Up:
        return true;
    case Qt::Key_A:
        if (modifiers != Qt::ControlModifier) return false;
        m_focus->trigger();
        return true;
    case Qt::Key_Tab:
        // A completion shown inline is taken first; only then does the focus move on.
        if (lineEdit()->hasSelectedText() && lineEdit()->selectionEnd() == lineEdit()->text().size()) {
            lineEdit()->end(false);
            hideSuggestions();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool TkrURLBox::eventFilter(QObject *watched, QEvent *event) {
    if (watched == this || watched == lineEdit()) {
        switch (event->type()) {
        case QEvent::KeyPress:
            return editKey(static_cast<QKeyEvent *>(event));
        case QEvent::ShortcutOverride:
            // While the suggestions are open, their keys are claimed at ShortcutOverride, so
            // window shortcuts bound to the same keys do not take them first.
            if (!m_list->isVisible() || !isSuggestionKey(*static_cast<QKeyEvent *>(event))) break;
            event->accept();
            return true;
        case QEvent::MouseButtonDblClick:
            if (watched != lineEdit()) break;
            // A double-click in the line edit selects all the text instead of a single word.
            lineEdit()->selectAll();
            return true;
        case QEvent::FocusOut:
            // A click on the list may take the window's activation; the click itself takes the row.
            if (static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason || !m_list->underMouse())
                hideSuggestions();
            break;
        case QEvent::FocusIn:
            // On focus, the suggestions are reloaded only when another process has changed the
            // history since the last check.
            if (m_history && m_history->ChangedElsewhere()) m_suggestions.Load(m_history->EntriesByTime());
            break;
        default:
            break;
        }
        // Returning false lets the box and its line edit still handle these events themselves.
        return false;
    }
    // The icon: pressing it and moving the mouse drags the page out.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Every press resets the drag state, so each press can start at most one drag.
        m_pressAt = static_cast<QMouseEvent *>(event)->position().toPoint();
        m_pressed = true;
        m_dragStarted = false;
        break;
    case QEvent::MouseMove: {
        const QPoint moved = static_cast<QMouseEvent *>(event)->position().toPoint() - m_pressAt;
        // Moving more than kDragDistance on either axis while pressed starts the drag.
        // m_dragStarted stops further moves from starting another one before the next press.
        if (m_pressed && !m_dragStarted && (qAbs(moved.x()) > kDragDistance || qAbs(moved.y()) > kDragDistance)) {
            m_dragStarted = true;
            Q_EMIT iconDragBegin();
            startIconDrag();
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_pressed = false;
        break;
    default:
        break;
    }
    return false;
}

void TkrURLBox::startIconDrag() {
    TkrWebBrowser *active = m_pages.ActivePageBrowser();
    // There is nothing to drag without an active page or a drag step. The mime data carries the
    // page's current url and its last title.
    if (!active || !runDrag) return;
    auto *data = new QMimeData;
    SetUrlDragData(*data, active->CurrentURL(), active->LastTitle());
    runDrag(data);
}

void TkrURLBox::wheelEvent(QWheelEvent *event) {
    // The wheel changes the item only while the drop-down list is open. Otherwise the event is
    // ignored, so it goes on to the parent widget.
    if (view()->isVisible()) QComboBox::wheelEvent(event);
    else event->ignore();
}

void TkrURLBox::dragEnterEvent(QDragEnterEvent *event) {
    // The drop is accepted for links, files or plain text; dropEvent decides what is actually
    // taken.
    if (HasDropURL(*event->mimeData()) || HasDropFiles(*event->mimeData()) || event->mimeData()->hasText())
        event->acceptProposedAction();
}

void TkrURLBox::dragMoveEvent(QDragMoveEvent *event) {
    if (HasDropURL(*event->mimeData()) || HasDropFiles(*event->mimeData()) || event->mimeData()->hasText())
        event->acceptProposedAction();
}

void TkrURLBox::dropEvent(QDropEvent *event) {
    if (DropData(event->mimeData())) event->acceptProposedAction();
    else event->ignore();
}

// For a link drop, the valid urls from the mime data are used, or else the single link read by
// ReadDropURL. Each one goes into the drop-down list, and all of them open together through
// OpenUrlList. The result tells whether anything was taken.
bool TkrURLBox::DropData(const QMimeData *data) {
    if (data->hasUrls() || data->hasFormat(DropFormat::Url) || data->hasFormat(DropFormat::MozUrl) ||
        data->hasFormat(DropFormat::NetscapeUrl)) {
        QStringList urls;
        for (const QUrl &url : data->urls())
            if (url.isValid()) urls << url.toString();
        QString link;
        QString title;
        if (urls.isEmpty() && ReadDropURL(*data, link, title)) urls << link;
        for (const QString &url : urls) AddToHistory(url);
        if (!urls.isEmpty()) m_pages.OpenUrlList(urls);
        return !urls.isEmpty();
    }
    if (!data->hasText()) return false;  // HTML alone is not taken
    // Dropped text is only placed in the box and focused; nothing is opened until it is entered.
    setEditText(data->text().trimmed());
    setFocus(Qt::OtherFocusReason);
    return true;
}

}  // namespace ondrel
