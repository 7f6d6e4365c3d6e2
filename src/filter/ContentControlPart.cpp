/*
 * Connects the content filter, the pop-up blocker and the filter lists to the engine and the main
 * window. The constructor installs the filter and the image click handler in the engine and loads
 * the cached lists. Each time the list manager announces new compiled lists, applyLists hands them
 * to the filter and replaces the hiding script. Created adds the window's commands and menu
 * entries, LinksTimer starts list conversion once, and Close and the destructor take the handlers
 * back out of the engine.
 */
#include "ContentControlPart.h"

#include "FilterDialogs.h"
#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "common/OptionsOpener.h"
#include "common/PageOpener.h"
#include "common/Questions.h"
#include "host/EngineProfile.h"
#include "i18n/Messages.h"
#include "settings/TkrSettings.h"

#include <QAction>
#include <QMainWindow>
#include <QUrl>

namespace ondrel {

ContentControlPart::ContentControlPart(TkrSettings &settings, Questions &questions, EngineProfile &engine, QString listFolder,
                                       QObject *parent)
    : QObject(parent),
      m_settings(settings),
      m_questions(questions),
      m_engine(engine),
      m_zones(settings.hive()),
      m_popups(settings, questions, [this](const QString &address) { return int(m_zones.ZoneOf(address)); }),
      m_filter(settings),
      m_lists(settings, std::move(listFolder)) {
    // The engine keeps a pointer to m_filter; the destructor clears it so the engine holds none
    // once this part is gone.
    m_engine.setRequestFilter(&m_filter);
    m_engine.setImageShiftClickHandler([this](const QString &imageUrl) { return AddFilterFromImage(imageUrl); });
    // The connection is made before loadCached, so compiledChanged from loading reaches
    // applyLists.
    connect(&m_lists, &FilterListManager::compiledChanged, this, &ContentControlPart::applyLists);
    // The kept lists are in force before the first page makes its first request.
    m_lists.loadCached();
}

void ContentControlPart::OfferPageServices(PageServices &services) { services.newWindows = &m_popups; }

void ContentControlPart::LinksTimer(WindowContext &) { StartFilterLists(); }

void ContentControlPart::StartFilterLists() {
    // Guard against starting the list manager a second time.
    if (m_listsStarted) return;
    m_listsStarted = true;
    m_lists.start();
}

ContentControlPart::~ContentControlPart() {
    m_engine.setRequestFilter(nullptr);
    m_engine.setImageShiftClickHandler({});
}

void ContentControlPart::applyLists(const std::shared_ptr<const CompiledFilterLists> &lists) {
    m_filter.setLists(lists);
    // Null lists store an empty script under the same name, so no hiding stays in force.
    m_engine.setDocumentScript(QLatin1String(kHidingScriptName), lists ? lists->hidingScript() : QString());
}

QAction *ContentControlPart::addCommand(WindowContext &context, const char *name, const char *captionKey,
                                        std::function<void()> run) {
    // Parented to the window; its objectName is the key the menus refer to, and the captionKey
    // property keeps the message key with the action.
    auto *action = new QAction(Msg(captionKey), &context.window);
    action->setObjectName(QLatin1String(name));
    action->setProperty("captionKey", QByteArray(captionKey));
    if (MessageTable *table = InstalledMessageTable())
        connect(table, &MessageTable::changed, action,
                [action, key = QByteArray(captionKey)] { action->setText(Msg(key.constData())); });
    connect(action, &QAction::triggered, this, std::move(run));
    context.window.addAction(action);
    context.commands.Register(action);
    return action;
}

void ContentControlPart::Created(WindowContext &context) {
    m_window = &context.window;
    QAction *filterSwitch = addCommand(context, "actOptions_ContentFilter", "CKR_MenuContentFilter",
                                       [this] { m_settings.SetContentFilter(!m_settings.ContentFilter()); });
    filterSwitch->setCheckable(true);
    filterSwitch->setChecked(m_settings.ContentFilter());
    // Keeps the check mark in step whenever the ContentFilter setting changes, whatever changed
    // it.
    connect(&m_settings, &TkrSettings::settingChanged, filterSwitch, [this, filterSwitch](const QString &, const QString &name) {
        if (name == QLatin1String("ContentFilter")) filterSwitch->setChecked(m_settings.ContentFilter());
    });
    QAction *organize = addCommand(context, "actTools_OrganizeContentFilter", "CKR_MenuOrganizeContentFilter", [this] {
        // With an options opener set, the options dialog opens at its page instead of the
        // standalone dialog.
        if (m_options) m_options->ShowOptions(QStringLiteral("tvNode_ContentFilter"));
        else ShowContentFilterDialog();
    });
    PageOpener *pages = &context.opener;
    QAction *allow = addCommand(context, "actTools_AddToAllowedSites", "CKR_MenuAllowPopups", [this, pages] {
        // Nothing happens when no page is active (index below 0).
        if (pages->ActivePageIndex() >= 0) m_popups.AskAllowSite(pages->PageAddress(pages->ActivePageIndex()));
    });
    allow->setShortcut(QKeySequence(Qt::Key_F8));
    QAction *popupSettings = addCommand(context, "actTools_PopupSettings", "CKR_MenuPopupSettings", [this] {
        if (m_options) m_options->ShowOptions(QStringLiteral("tvNode_PopupBlocker"));
        else ShowPopupSettings();
    });

    const QString separator = MenuTable::kSeparator;
    // Menu entries name commands by objectName; kSeparator places the dividers.
    context.menus.Add(QStringLiteral("pmiTools"), {separator, allow->objectName(), popupSettings->objectName(), separator,
                                                   filterSwitch->objectName(), organize->objectName()});
    context.menus.Add(QStringLiteral("pmTab"), {separator, allow->objectName()});
}

void ContentControlPart::Close(WindowContext &) {
    // Blocked requests stop here; the run's count is stored by the window's close.
    m_engine.setImageShiftClickHandler({});
}

bool ContentControlPart::AddFilterFromImage(const QString &imageUrl) {
    const QUrl url(imageUrl);
    // Local files are shown as a path, other addresses as given.
    const QString shown = url.isLocalFile() ? url.toLocalFile() : imageUrl;
    const QString breaks = QStringLiteral("\n\n\n\n");
    const QString prompt = Msg("CKR_ContentFilterAdd") + breaks + shown + breaks + Msg("CKR_ContentFilterDescription");
    QString pattern;
    // A cancel or a blank answer adds nothing; the pattern is stored trimmed and in lower case.
    if (m_questions.AskText(Msg("CKR_AddtoContentFilter"), prompt, pattern) && !pattern.trimmed().isEmpty())
        m_settings.AddFilterPattern(pattern.trimmed().toLower());
    // True even when nothing was added: showing the dialog handled the click.
    return true;
}

void ContentControlPart::ShowContentFilterDialog() {
    // m_window is a QPointer, so the dialog gets a null parent once the window is gone.
    ContentFilterDialog dialog(m_settings, m_lists, m_questions, m_window);
    dialog.exec();
}

void ContentControlPart::ShowPopupSettings() {
    PopupSettingsDialog dialog(m_settings, m_window);
    dialog.exec();
}

}  // namespace ondrel
