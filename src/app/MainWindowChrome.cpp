// The main window's bars, menus and side panel, and their stored layout.

#include "MainWindow.h"

#include "chrome/WindowPlacement.h"
#include "commands/PageCommands.h"
#include "host/ZTWebBrowser.h"
#include "pages/PageArea.h"
#include "pages/PageRules.h"
#include "i18n/Messages.h"
#include "settings/TkrSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <algorithm>

namespace ondrel {

namespace {

// The bands in their design-time order.
const char *const kBandNames[] = {"tlbMainMenu", "tlbStandardBtn", "tlbUrlBox", "tlbLinks", "tlbSearch", "tlbPlugins"};

QList<QAction *> barButtons(QToolBar *bar) {
    if (auto *menuBar = bar->findChild<QMenuBar *>()) return menuBar->actions();
    return bar->actions();
}

}  // namespace

QAction *TFrmMain::action(const QString &name) const { return m_actions.value(name); }

void TFrmMain::createActions() {
    const auto add = [this](const char *name, const QString &text, const QKeySequence &shortcut,
                            std::function<void()> run) {
        auto *a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        if (!shortcut.isEmpty()) a->setShortcut(shortcut);
        connect(a, &QAction::triggered, this, std::move(run));
        m_actions.insert(a->objectName(), a);
        return a;
    };
    for (QAction *a : m_commands->actions()) m_actions.insert(a->objectName(), a);
    add("actFile_Exit", tr("E&xit"), QKeySequence(), [this] { close(); });
    QAction *statusBarAction = add("actView_StatusBar", tr("Status &Bar"), QKeySequence(), [this] {
        const bool show = m_actions.value(QStringLiteral("actView_StatusBar"))->isChecked();
        statusBar()->setVisible(show);
        m_settings.SetStatusBarVisable(show);
    });
    statusBarAction->setCheckable(true);
    QAction *sidePanelAction = add("actView_NavigateBar", tr("&Side Panel"), QKeySequence(), [this] {
        m_sidePanel->setVisible(m_actions.value(QStringLiteral("actView_NavigateBar"))->isChecked());
    });
    sidePanelAction->setCheckable(true);
    const auto showSheet = [this](int sheet) {
        return [this, sheet] {
            m_sidePanel->show();
            m_actions.value(QStringLiteral("actView_NavigateBar"))->setChecked(true);
            m_navBar->setCurrentIndex(sheet);
        };
    };
    add("actView_NavigateBar_Favorites", tr("&Favorites"), QKeySequence(), showSheet(0));
    add("actView_NavigateBar_Search", tr("&Search"), QKeySequence(), showSheet(1));
    add("actView_NavigateBar_History", tr("&History"), QKeySequence(), showSheet(2));
    QAction *lockAction = add("actView_LockToolBars", tr("&Lock the Toolbars"), QKeySequence(), [this] {
        const bool locked = m_actions.value(QStringLiteral("actView_LockToolBars"))->isChecked();
        setToolBarsLocked(locked);
        m_settings.SetIsToolBarLocked(locked);
    });
    lockAction->setCheckable(true);
}

void TFrmMain::createMenus() {
    auto *menuBar = new QMenuBar;
    menuBar->setObjectName(QStringLiteral("mnuMain"));
    const auto menu = [&](const char *name, const QString &title, std::initializer_list<const char *> actions) {
        QMenu *m = menuBar->addMenu(title);
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name));
        for (const char *a : actions) {
            if (!a) m->addSeparator();
            else m->addAction(m_actions.value(QLatin1String(a)));
        }
    };
    menu("pmiFile", tr("&File"),
         {"actFile_New_BlankPage", "actFile_New_BlankTab", "actFile_New_CurPage", "actFile_New_HomePage",
          "actFile_New_FromClipboard", "actFile_New_KRV", "actFile_New_CurPageInKRV", nullptr, "actFile_OpenLink", nullptr,
          "actFile_CloseCurPage", "actFile_CloseAll_All", "actFile_CloseAll_ExceptLocked", "actFile_CloseAll_KeepCurrent",
          "actFile_CloseAll_UnavailablePages", "actFile_CloseAll_FromList", nullptr, "actFile_Exit"});
    if (QMenu *file = menuBar->findChild<QMenu *>(QStringLiteral("pmiFile")))
        connect(file, &QMenu::aboutToShow, m_commands, &PageCommands::UpdateClipboardCommand);
    menu("pmiEdit", tr("&Edit"), {"actEdit_UnDoClose", "actEdit_UnDoCloseAll", "actEdit_UnDoCloseList_Clear"});
    menu("pmiView", tr("&View"),
         {"actView_GoTo_Back", "actView_GoTo_Forward", "actView_GoTo_Home", "actView_StopCurrent", "actView_StopAll",
          "actView_RefreshCurrent", "actView_RefreshAll", "actView_RefreshUnavailablePages", nullptr, "actView_StatusBar", "actView_NavigateBar", "actView_NavigateBar_Favorites",
          "actView_NavigateBar_Search", "actView_NavigateBar_History", nullptr, "actView_LockToolBars"});
    menu("pmiTools", tr("&Tools"), {"actOther_LockCurrentTab", nullptr, "actOptions_NoScriptMsg", "actOptions_DisableStatusBarTextEffect"});
    menu("pmiHelp", tr("&Help"), {});
    // Shortcuts of actions that are in no menu still work in the whole window.
    for (const char *name : {"actFile_CloseCurPage2", "actView_RefreshCurrent2"}) addAction(m_actions.value(QLatin1String(name)));
    auto *bar = new QToolBar(tr("Menu Bar"), this);
    bar->setObjectName(QStringLiteral("tlbMainMenu"));
    bar->addWidget(menuBar);
    m_bands.insert(bar->objectName(), bar);
}

void TFrmMain::createBands() {
    const auto makeBand = [this](const char *name, const QString &title) {
        auto *bar = new QToolBar(title, this);
        bar->setObjectName(QLatin1String(name));
        m_bands.insert(bar->objectName(), bar);
        return bar;
    };
    QToolBar *standard = makeBand("tlbStandardBtn", tr("Standard Buttons"));
    for (const char *name : {"actView_GoTo_Back", "actView_GoTo_Forward", "actView_StopCurrent", "actView_RefreshCurrent",
                             "actView_GoTo_Home", "actFile_New_BlankPage"})
        standard->addAction(m_actions.value(QLatin1String(name)));
    for (const auto &[name, travelMenu] : {std::pair{"actView_GoTo_Back", m_commands->backMenu()},
                                           std::pair{"actView_GoTo_Forward", m_commands->forwardMenu()}}) {
        if (auto *button = qobject_cast<QToolButton *>(standard->widgetForAction(m_actions.value(QLatin1String(name))))) {
            button->setMenu(travelMenu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
    createPageControlBar();

    QToolBar *urlBox = makeBand("tlbUrlBox", tr("Address Bar"));
    auto *address = new QComboBox;
    address->setObjectName(QStringLiteral("cbURL"));
    address->setEditable(true);
    address->setMinimumWidth(300);
    address->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    address->addItems(m_settings.TypedURLs());
    address->setCurrentText(QString());
    // The editable box reports one Return more than once; they are taken as one request.
    connect(address->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (m_addressPending) return;
        m_addressPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_addressPending = false;
                openAddressFromBar();
            },
            Qt::QueuedConnection);
    });
    urlBox->addWidget(address);

    makeBand("tlbLinks", tr("Links"));
    QToolBar *search = makeBand("tlbSearch", tr("Search Bar"));
    auto *searchText = new QLineEdit;
    searchText->setObjectName(QStringLiteral("edtSearch"));
    searchText->setPlaceholderText(tr("Search"));
    searchText->setMinimumWidth(160);
    connect(searchText, &QLineEdit::returnPressed, this, &TFrmMain::searchFromBar);
    search->addWidget(searchText);
    makeBand("tlbPlugins", tr("Plug-ins"));

    for (const char *name : kBandNames) {
        QToolBar *bar = m_bands.value(QLatin1String(name));
        for (int i = 0; i < barButtons(bar).size(); ++i) barButtons(bar).at(i)->setProperty("defaultPosition", i);
        addToolBar(Qt::TopToolBarArea, bar);
    }
}

void TFrmMain::createSidePanel() {
    m_sidePanel = new QWidget;
    m_sidePanel->setObjectName(QStringLiteral("pnlMain_Left"));
    auto *sideLayout = new QVBoxLayout(m_sidePanel);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    m_navBar = new QTabWidget;
    m_navBar->setObjectName(QStringLiteral("pgcNavBar"));
    for (const auto &[name, title] : {std::pair{"tbsFavorites", tr("Favorites")}, std::pair{"tbsSearch", tr("Search")},
                                      std::pair{"tbsHistory", tr("History")}}) {
        auto *sheet = new QWidget;
        sheet->setObjectName(QLatin1String(name));
        m_navBar->addTab(sheet, title);
    }
    sideLayout->addWidget(m_navBar);

    auto *right = new QWidget;
    right->setObjectName(QStringLiteral("pnlMain_Right"));
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_pages);

    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->setObjectName(QStringLiteral("FrmMain_Splitter"));
    m_splitter->addWidget(m_sidePanel);
    m_splitter->addWidget(right);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setChildrenCollapsible(false);
    setCentralWidget(m_splitter);
}

void TFrmMain::applyStoredLayout() {
    const bool statusVisible = m_settings.StatusBarVisable();
    statusBar()->setVisible(statusVisible);
    m_actions.value(QStringLiteral("actView_StatusBar"))->setChecked(statusVisible);

    const bool sideVisible = m_settings.NavigateBarVisible();
    m_sidePanel->setVisible(sideVisible);
    m_actions.value(QStringLiteral("actView_NavigateBar"))->setChecked(sideVisible);
    const int sheet = m_settings.NavigateBarIdx();
    if (sheet >= 0 && sheet < m_navBar->count()) m_navBar->setCurrentIndex(sheet);
    const int width = qMax(50, m_settings.NavigateBarWidth());
    m_splitter->setSizes({width, qMax(200, this->width() - width)});

    RestoreWindowPlacement(m_settings, *this);
    const bool locked = m_settings.IsToolBarLocked();
    setToolBarsLocked(locked);
    m_actions.value(QStringLiteral("actView_LockToolBars"))->setChecked(locked);
    applyBandLayout();
    applyButtonLayout(m_bands.value(QStringLiteral("tlbStandardBtn")));
    applyButtonLayout(m_bands.value(QStringLiteral("tlbMainMenu")));
}

QList<QToolBar *> TFrmMain::bandsInOrder() const {
    QList<QToolBar *> bars;
    for (const char *name : kBandNames) bars << m_bands.value(QLatin1String(name));
    // Once laid out, the bars' places on screen give their order (rows first).
    std::stable_sort(bars.begin(), bars.end(), [](QToolBar *a, QToolBar *b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    return bars;
}

void TFrmMain::applyBandLayout() {
    QList<BandState> bands;
    for (QToolBar *bar : bandsInOrder()) bands.append({bar->objectName(), !bar->isHidden(), toolBarBreak(bar), bar->width()});
    const QScreen *screen = QApplication::primaryScreen();
    m_settings.LoadBandLayout(QLatin1String(kCoolBarName), bands, screen ? screen->geometry().width() : 1024);
    for (const BandState &band : bands) removeToolBar(m_bands.value(band.name));
    for (const BandState &band : bands) {
        QToolBar *bar = m_bands.value(band.name);
        if (band.breakBefore) addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, bar);
        bar->setVisible(band.visible);
    }
}

void TFrmMain::applyButtonLayout(QToolBar *bar) {
    const auto stored = m_settings.LoadButtonLayout(bar->objectName());
    if (!stored) return;
    QList<QAction *> actions = barButtons(bar);
    QList<ButtonState> buttons;
    for (QAction *a : actions) buttons.append({a->objectName(), a->isVisible()});
    ApplyButtonLayout(buttons, *stored);
    QWidget *host = bar->findChild<QMenuBar *>();
    if (!host) host = bar;
    for (QAction *a : actions) host->removeAction(a);
    for (const ButtonState &button : buttons) {
        const auto at = std::find_if(actions.begin(), actions.end(), [&](QAction *a) { return a->objectName() == button.name; });
        if (at == actions.end()) continue;
        (*at)->setVisible(button.visible);
        host->addAction(*at);
    }
}

void TFrmMain::saveLayout() {
    SaveWindowPlacement(m_settings, *this);
    QList<BandState> bands;
    for (QToolBar *bar : bandsInOrder()) bands.append({bar->objectName(), !bar->isHidden(), toolBarBreak(bar), bar->width()});
    m_settings.SaveBandLayout(QLatin1String(kCoolBarName), bands);
    m_settings.SetNavigateBarVisible(!m_sidePanel->isHidden());
    m_settings.SetNavigateBarIdx(m_navBar->currentIndex());
    if (!m_sidePanel->isHidden() && m_sidePanel->width() > 0) m_settings.SetNavigateBarWidth(m_sidePanel->width());
}

void TFrmMain::setToolBarsLocked(bool locked) {
    for (QToolBar *bar : std::as_const(m_bands))
        if (bar) bar->setMovable(!locked);
}

bool TFrmMain::handleApplicationCommand(int key) {
    static const QHash<int, const char *> commands = {
        {Qt::Key_Back, "actView_GoTo_Back"},           {Qt::Key_Forward, "actView_GoTo_Forward"},
        {Qt::Key_Refresh, "actView_RefreshCurrent"},   {Qt::Key_Stop, "actView_StopCurrent"},
        {Qt::Key_Search, "actView_NavigateBar_Search"}, {Qt::Key_Favorites, "actView_NavigateBar_Favorites"},
        {Qt::Key_HomePage, "actView_GoTo_Home"},       {Qt::Key_New, "actFile_New_BlankPage"},
        {Qt::Key_Find, "pmiEdit_Find"},                {Qt::Key_Open, "actFile_OpenFile"},
        {Qt::Key_Save, "actFile_SaveAs"},              {Qt::Key_Printer, "actFile_Print"},
    };
    if (key == Qt::Key_Close) {
        postClosePage(m_pages->ActivePageIndex(), 2);
        return true;
    }
    const char *name = commands.value(key);
    // Commands of features not built yet have no action: their keys go to the default handling.
    QAction *a = name ? m_actions.value(QLatin1String(name), findChild<QAction *>(QLatin1String(name))) : nullptr;
    if (!a) return false;
    a->trigger();
    return true;
}

void TFrmMain::openAddressFromBar() {
    auto *box = findChild<QComboBox *>(QStringLiteral("cbURL"));
    const QString text = box->currentText().trimmed();
    if (text.isEmpty()) return;
    m_settings.AddTypedURL(text);
    TkrWebBrowser *active = m_pages->ActivePageBrowser();
    const bool newPage = active && (m_pages->IsPageLocked(active) || (m_settings.OpenNewTab() & 16)) && !m_pages->IsBlankPage(active);
    if (!active || newPage) m_pages->OpenPage(text, true, LoadKind::Navigate, true);
    else m_pages->LoadIntoPage(active, text, LoadKind::Navigate);
}

void TFrmMain::createPageControlBar() {
    auto *bar = new QToolBar(tr("Page Control"));
    bar->setObjectName(QStringLiteral("tlbPageControl"));
    bar->setIconSize(QSize(16, 16));
    QAction *reopen = m_actions.value(QStringLiteral("tlbPageControl_Reopen"));
    QAction *closeAll = m_actions.value(QStringLiteral("tlbPageControl_CloseAll"));
    bar->addAction(reopen);
    bar->addAction(closeAll);
    if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(reopen))) {
        button->setObjectName(QStringLiteral("tlbPageControl_Reopen"));
        button->setPopupMode(QToolButton::MenuButtonPopup);
        connect(reopen, &QAction::changed, button, [this, button, reopen] {
            if (reopen->menu() && button->menu() != reopen->menu()) button->setMenu(reopen->menu());
        });
    }
    if (auto *button = bar->widgetForAction(closeAll)) {
        button->setObjectName(QStringLiteral("tlbPageControl_CloseAll"));
        button->installEventFilter(this);
    }
    m_pages->addTabRowWidget(bar);
}

void TFrmMain::searchFromBar() {
    auto *edit = findChild<QLineEdit *>(QStringLiteral("edtSearch"));
    const QString words = edit->text().trimmed();
    if (words.isEmpty()) return;
    const QString address = m_settings.VendorSearchServer() + QStringLiteral("/search.php?q=") +
                            QString::fromUtf8(QUrl::toPercentEncoding(words)) + QStringLiteral("&src=SearchBar");
    m_pages->OpenPage(address, true, LoadKind::Navigate, true);
}

void TFrmMain::connectPages() {
    connect(m_pages, &PageArea::activePageChanged, this, &TFrmMain::postRefreshFromActivePage);
    connect(m_pages, &PageArea::activeTitleChanged, this, &TFrmMain::showActiveTitle);
    connect(m_pages, &PageArea::activeAddressChanged, this, &TFrmMain::showActiveAddress);
    connect(m_pages, &PageArea::activeBlankPageShown, this, [this] {
        if (auto *address = findChild<QComboBox *>(QStringLiteral("cbURL"))) {
            address->setCurrentText(QString());
            address->setFocus();
        }
    });
    connect(m_pages, &PageArea::activeStatusText, this, [this](const QString &text) { statusBar()->showMessage(text); });
    connect(m_pages, &PageArea::activeProgress, this, [this](int percent) { m_progressLabel->setText(QString::number(percent) + QLatin1Char('%')); });
    connect(m_pages, &PageArea::activeFeedFound, this, [this](bool found) {
        if (QAction *rss = m_actions.value(QStringLiteral("actOther_RSS"))) rss->setEnabled(found);
    });
    connect(m_pages, &PageArea::pageCountChanged, this, &TFrmMain::refreshStatusBar);
    connect(m_pages, &PageArea::recoveryEntryDue, this, [this] {
        try {
            WriteRecoveryEntry();
        } catch (...) {
        }
    });
    connect(m_pages, &PageArea::memoryTrimDue, this, &TFrmMain::postMemoryTrim);
}

void TFrmMain::showActiveTitle(const QString &title) {
    const QString caption = title.isEmpty() ? QStringLiteral("Ondrel") : QStringLiteral("[") + title + QStringLiteral("] - Ondrel");
    setWindowTitle(caption);
    QApplication::setApplicationDisplayName(QString());
}

void TFrmMain::showActiveAddress(const QString &address, bool focusPage) {
    auto *box = findChild<QComboBox *>(QStringLiteral("cbURL"));
    if (box && box->hasFocus()) return;
    if (box) box->setCurrentText(address);
    auto *search = findChild<QLineEdit *>(QStringLiteral("edtSearch"));
    if (focusPage && !(search && search->hasFocus()) && isActiveWindow())
        if (TkrWebBrowser *browser = m_pages->ActivePageBrowser()) browser->setFocus();
}

void TFrmMain::refreshStatusBar() {
    const TkrWebBrowser *browser = m_pages->ActivePageBrowser();
    m_progressLabel->setText(QString::number(browser ? browser->Progress() : 0) + QLatin1Char('%'));
    m_countLabel->setText(Msg("CKR_PagCountText") + QLatin1Char(' ') + QString::number(m_pages->PageCount()));
}

}  // namespace ondrel
