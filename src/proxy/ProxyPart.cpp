#include "ProxyPart.h"

#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "common/OptionsOpener.h"
#include "common/PageOpener.h"
#include "common/Questions.h"
#include "host/EngineProfile.h"
#include "i18n/Messages.h"
#include "i18n/TkrTrans.h"
#include "settings/TkrSettings.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>

namespace ondrel {

namespace {

const QString kSection = QStringLiteral("FrmMain");
// The fixed items carry this tag; the items of the list do not.
const char *const kFixedTag = "proxyFixed";

}  // namespace

ProxyPart::ProxyPart(ProxyInForce inForce, Questions &questions, QObject *parent)
    : QObject(parent), m_inForce(std::move(inForce)), m_questions(questions) {}

QAction *ProxyPart::addFixed(const char *name, std::function<void()> run) {
    auto *action = new QAction(m_menu);
    action->setObjectName(QLatin1String(name));
    action->setProperty(kFixedTag, true);
    ApplyBuiltInText(*action, kSection);
    connect(action, &QAction::triggered, this, std::move(run));
    m_context->commands.Register(action);
    return action;
}

void ProxyPart::Created(WindowContext &context) {
    m_context = &context;
    m_menu = new QMenu(&context.window);
    m_menu->setObjectName(QStringLiteral("pmiTools_Proxy"));
    m_menu->menuAction()->setObjectName(QStringLiteral("actTools_Proxy"));
    ApplyBuiltInText(*m_menu, kSection);
    // The menu is built here rather than from the table: its list items come and go.
    QAction *manage = addFixed("actTools_Proxy_Manage", [this] {
        if (m_options) m_options->ShowOptions(QStringLiteral("tvNode_Proxy"));
    });
    m_direct = addFixed("actTools_Proxy_Direct", [this] { ChooseDirect(); });
    m_system = addFixed("actTools_Proxy_IE", [this] { ChooseSystem(); });
    m_direct->setCheckable(true);
    m_system->setCheckable(true);
    m_menu->addAction(manage);
    m_menu->addSeparator()->setProperty(kFixedTag, true);
    m_menu->addAction(m_direct);
    m_menu->addAction(m_system);
    m_menu->addSeparator()->setProperty(kFixedTag, true);
    connect(m_menu, &QMenu::aboutToShow, this, &ProxyPart::UpdateMenu);
    context.menus.AddSubMenu(m_menu->objectName(), m_menu);
    context.menus.Add(QStringLiteral("pmiTools"), {m_menu->objectName()},
                      MenuTable::After(QStringLiteral("pmiTools_ClearHistory")));
    connect(&context.settings, &TkrSettings::settingChanged, this, [this](const QString &section, const QString &) {
        if (section.startsWith(QLatin1String("Proxy"), Qt::CaseInsensitive)) m_listBuilt = false;
    });
}

void ProxyPart::rebuildList() {
    const QList<TProxyItem> proxies = m_context->settings.ProxyList();
    for (int i = 0; i < proxies.size(); ++i) {
        if (i == m_listItems.size()) {
            auto *item = new QAction(m_menu);
            item->setCheckable(true);
            connect(item, &QAction::triggered, this, [this, item] { ChooseListProxy(item->toolTip()); });
            m_menu->addAction(item);
            m_listItems.append(item);
        }
        QAction *item = m_listItems.at(i);
        item->setText(proxies.at(i).name.isEmpty() ? proxies.at(i).address : proxies.at(i).name);
        item->setToolTip(proxies.at(i).address);
        item->setStatusTip(proxies.at(i).address);
        item->setVisible(true);
    }
    for (qsizetype i = proxies.size(); i < m_listItems.size(); ++i) m_listItems.at(i)->setVisible(false);
    m_menu->setToolTipsVisible(true);
    m_listBuilt = true;
}

void ProxyPart::UpdateMenu() {
    if (!m_listBuilt) rebuildList();
    m_system->setChecked(m_inForce.type == ProxyType::System);
    m_direct->setChecked(m_inForce.type == ProxyType::Direct);
    for (QAction *item : std::as_const(m_listItems)) item->setChecked(false);
    if (m_inForce.type != ProxyType::FromList) return;
    for (qsizetype i = m_listItems.size() - 1; i >= 0; --i) {
        QAction *item = m_listItems.at(i);
        if (item->isVisible() && item->toolTip() == m_inForce.address) {
            item->setChecked(true);
            return;
        }
    }
    // The proxy in force is not in the list (it was taken out, or set by other means): it
    // shows as an extra item right after the fixed ones.
    auto *extra = new QAction(m_inForce.address, m_menu);
    extra->setCheckable(true);
    extra->setChecked(true);
    extra->setToolTip(m_inForce.address);
    connect(extra, &QAction::triggered, this, [this, extra] { ChooseListProxy(extra->toolTip()); });
    m_menu->insertAction(m_listItems.isEmpty() ? nullptr : m_listItems.first(), extra);
    m_listItems.prepend(extra);
    m_listBuilt = false;  // rebuilt from the list at the next opening
}

void ProxyPart::ChooseListProxy(const QString &address) { choose(ProxyType::FromList, address); }

void ProxyPart::ChooseDirect() { choose(ProxyType::Direct, QString()); }

// While the system's settings are in force, choosing them again asks nothing.
void ProxyPart::ChooseSystem() { choose(ProxyType::System, QString()); }

void ProxyPart::choose(ProxyType type, const QString &address) {
    TkrSettings &settings = m_context->settings;
    if (type == ProxyType::FromList) settings.SetProxyAddress(address);
    settings.SetProxyType(int(type));
    const bool inForce = type == m_inForce.type && (type != ProxyType::FromList || address == m_inForce.address);
    if (inForce) return;
    // The engine took its proxy when it started: the choice holds from the next start on.
    if (m_questions.AskYesNo(QStringLiteral("Ondrel"), Msg("CKR_ProxyRestart"), false)) RestartWithPages();
}

void ProxyPart::RestartWithPages() {
    const PageOpener &pages = m_context->opener;
    QStringList addresses;
    for (int i = 0; i < pages.PageCount(); ++i)
        if (const QString address = pages.PageAddress(i); !address.isEmpty()) addresses << address;
    if (m_restarter) {
        m_restarter(addresses);
        return;
    }
    // The new process starts once this one has ended and let go of the engine's files; the
    // addresses go as arguments of their own, through no shell. A close refused (a question
    // answered No) restarts nothing.
    if (!m_context->window.close()) return;
    const QStringList arguments =
        QStringList{QStringLiteral("--restart-after"), QString::number(QCoreApplication::applicationPid())} + addresses;
    connect(qApp, &QCoreApplication::aboutToQuit, this, [arguments] {
        QProcess restart;
        restart.setProgram(QCoreApplication::applicationFilePath());
        restart.setArguments(arguments);
        // Without this run's proxy switches: the new process hands the engine its own choice.
        restart.setProcessEnvironment(EngineProfile::RestartEnvironment());
        restart.startDetached();
    });
}

}  // namespace ondrel
