/*
 * Builds the automatic-refresh sub-menu and the slide-show command, registers each action with the
 * command registry, and routes their triggers to methods that read or set the active page's
 * refresh period. The period is kept on each page's browser in milliseconds, with 0 meaning off,
 * and the menu keeps no copy of it. UpdateCheckMarks runs each time the menu is about to open and
 * rebuilds the check marks and the custom entry's caption from the active page. The slide show is
 * one timer whose interval comes from the settings; each tick changes the active page according to
 * the mode in the settings.
 */
#include "PageTimers.h"

#include "PageArea.h"
#include "common/CommandRegistry.h"
#include "host/ZTWebBrowser.h"
#include "i18n/Languages.h"
#include "i18n/Messages.h"
#include "i18n/TkrTrans.h"
#include "settings/TkrSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QInputDialog>
#include <QMenu>
#include <QRandomGenerator>

#include <climits>

namespace ondrel {

namespace {

// One fixed menu choice: the action's object name, which also selects its built-in caption, and
// its period in milliseconds.
struct Period {
    const char *name;
    int milliseconds;
};
const Period kPeriods[] = {{"actTab_AutoRefresh_5S", 5000},
                           {"actTab_AutoRefresh_10S", 10000},
                           {"actTab_AutoRefresh_30S", 30000},
                           {"actTab_AutoRefresh_1M", 60000},
                           {"actTab_AutoRefresh_5M", 300000}};

}  // namespace

PageTimers::PageTimers(PageArea &pages, TkrSettings &settings, CommandRegistry &registry, QWidget *window, AskSeconds ask)
    : QObject(window), m_pages(pages), m_settings(settings), m_registry(registry), m_window(window), m_ask(std::move(ask)) {
    // Without an asking function from the caller, a modal input dialog over the window asks for
    // the seconds, proposing the current value.
    if (!m_ask) {
        m_ask = [this](const QString &proposal) -> std::optional<QString> {
            QInputDialog dialog(m_window);
            dialog.setWindowTitle(Msg("CKR_AutoRefresh_Title"));
            dialog.setLabelText(Msg("CKR_AutoRefresh_Seconds"));
            dialog.setOkButtonText(Msg("CKR_BtnOk"));
            dialog.setCancelButtonText(Msg("CKR_BtnCancel"));
            dialog.setTextValue(proposal);
            if (dialog.exec() != QDialog::Accepted) return std::nullopt;
            return dialog.textValue();
        };
    }
    // A new interval from the options takes effect on a running slide show at once.
    connect(&m_settings, &TkrSettings::settingChanged, this, [this](const QString &, const QString &name) {
        // qMax keeps the interval at 1 ms or more, so a setting of 0 or below cannot make the
        // timer fire on every pass of the event loop.
        if (name == QLatin1String("SlideShowInterval")) m_slideShow.setInterval(qMax(1, m_settings.SlideShowInterval()));
    });
    m_menu = new QMenu(window);
    m_menu->setObjectName(QStringLiteral("pmTab_AutoRefresh"));
    QAction *menuAction = m_menu->menuAction();
    menuAction->setObjectName(QStringLiteral("actTab_AutoRefresh"));
    ApplyBuiltInText(*menuAction, QStringLiteral("FrmMain"));
    m_registry.Register(menuAction);
    // The marks are set just before the menu appears, so changing pages needs no bookkeeping here.
    connect(m_menu, &QMenu::aboutToShow, this, &PageTimers::UpdateCheckMarks);

    m_disable = add("actTab_AutoRefresh_Disable", [this] { SetActivePeriod(0); });
    m_menu->addAction(m_disable);
    m_menu->addSeparator();
    for (const Period &entry : kPeriods) {
        const int period = entry.milliseconds;
        QAction *choice = add(entry.name, [this, period] { SetActivePeriod(period); });
        m_periodChoices.append({period, choice});
        m_menu->addAction(choice);
    }
    m_custom = add("actTab_AutoRefresh_Custom", [this] { AskCustomPeriod(); });
    m_custom->setToolTip(StripCaption(m_custom->text()));
    m_menu->addAction(m_custom);
    m_menu->addSeparator();
    m_menu->addAction(add("actTab_AutoRefresh_ApplyToAll", [this] { ApplyToAllPages(); }));
    // Only separators and the apply-to-all command stay uncheckable. The remaining entries act as
    // one choice, because UpdateCheckMarks clears every mark before setting exactly one.
    for (QAction *entry : m_menu->actions())
        if (!entry->isSeparator() && entry->objectName() != QLatin1String("actTab_AutoRefresh_ApplyToAll"))
            entry->setCheckable(true);

    m_slideShow.setObjectName(QStringLiteral("tmrSlideShow"));
    connect(&m_slideShow, &QTimer::timeout, this, &PageTimers::SlideShowTick);
    QAction *slideShow = add("actOther_SlideShow", [this] { ToggleSlideShow(); });
    // The action is added to the window because it sits in no menu here, and its shortcut needs a
    // widget to work.
    slideShow->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace));
    window->addAction(slideShow);
}

QAction *PageTimers::add(const char *name, std::function<void()> run) {
    auto *a = new QAction(m_window);
    a->setObjectName(QLatin1String(name));
    ApplyBuiltInText(*a, QStringLiteral("FrmMain"));
    connect(a, &QAction::triggered, this, std::move(run));
    m_registry.Register(a);
    return a;
}

int PageTimers::activePeriod() const {
    const TkrWebBrowser *browser = m_pages.ActivePageBrowser();
    // Having no active page counts as refresh off.
    return browser ? browser->AutoRefreshInterval() : 0;
}

void PageTimers::UpdateCheckMarks() {
    QAction *disable = m_disable;
    QAction *custom = m_custom;
    for (QAction *entry : m_menu->actions()) entry->setChecked(false);
    // The plain caption comes back; a language may have replaced it since the count was added.
    if (!m_customSuffix.isEmpty() && custom->text().endsWith(m_customSuffix))
        custom->setText(custom->text().chopped(m_customSuffix.size()));
    m_customSuffix.clear();
    if (!m_pages.ActivePageBrowser()) {
        disable->setChecked(true);
        return;
    }
    const int period = activePeriod();
    if (period == 0) {
        disable->setChecked(true);
        return;
    }
    for (const auto &[choicePeriod, choice] : std::as_const(m_periodChoices)) {
        if (choicePeriod != period) continue;
        choice->setChecked(true);
        return;
    }
    custom->setChecked(true);
    // Integer division truncates, so a period of 1500 ms shows as " (1)".
    m_customSuffix = QStringLiteral(" (") + QString::number(period / 1000) + QLatin1Char(')');
    custom->setText(custom->text() + m_customSuffix);
}

void PageTimers::SetActivePeriod(int milliseconds) {
    if (TkrWebBrowser *browser = m_pages.ActivePageBrowser()) browser->SetAutoRefreshInterval(milliseconds);
}

void PageTimers::AskCustomPeriod() {
    if (!m_pages.ActivePageBrowser()) return;
    // The dialog proposes the current period in whole seconds, for example "30" for 30000 ms.
    const std::optional<QString> answer = m_ask(QString::number(activePeriod() / 1000));
    if (!answer || answer->trimmed().isEmpty()) return;
    bool number = false;
    const int seconds = answer->trimmed().toInt(&number);
    // Input that is no number, or a negative or too large one, changes nothing.
    if (!number || seconds < 0 || seconds > INT_MAX / 1000) return;
    SetActivePeriod(seconds * 1000);
}

void PageTimers::ApplyToAllPages() {
    // The active page's period is copied to every page, including 0, which switches refresh off
    // everywhere.
    const int period = activePeriod();
    for (int i = 0; i < m_pages.PageCount(); ++i)
        if (TkrWebBrowser *browser = m_pages.BrowserAt(i)) browser->SetAutoRefreshInterval(period);
}

void PageTimers::ToggleSlideShow() {
    // The interval is read again at each toggle, so starting the show picks up the current
    // setting.
    m_slideShow.setInterval(qMax(1, m_settings.SlideShowInterval()));
    if (m_slideShow.isActive()) m_slideShow.stop();
    else m_slideShow.start();
}

void PageTimers::SlideShowTick() {
    const int count = m_pages.PageCount();
    if (count == 0) return;
    const int active = m_pages.ActivePageIndex();
    int next = active;
    switch (m_settings.SlideShowMode()) {
    case 1:
        // Mode 1 steps forward and wraps to the first page; for example, active 3 of 4 gives 0.
        next = (active + 1) % count;
        break;
    case 2:
        // Adding count keeps the operand non-negative, so active 0 of 4 gives 3.
        next = (active + count - 1) % count;
        break;
    case 3:
        // A random pick may choose the page that is already active.
        next = int(QRandomGenerator::global()->bounded(count));
        break;
    default:
        // Any other mode leaves the active page unchanged while the timer keeps running.
        return;
    }
    m_pages.SetActivePage(next);
}

}  // namespace ondrel
