/*
 * Connects the person's add-on settings to the engine profile for one main window: Apply reads the
 * folders afresh, keeps the add-ons whose class identifiers the settings enable and hands them to
 * the engine. Created applies them once, re-applies them whenever the add-ons section changes, and
 * registers the "Manage Add-ons" action.
 */
#include "AddOnsPart.h"

#include "AddOns.h"

#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "common/OptionsOpener.h"
#include "host/EngineProfile.h"
#include "i18n/TkrTrans.h"
#include "settings/TkrSettings.h"

#include <QAction>
#include <QMainWindow>

namespace ondrel {

AddOnsPart::AddOnsPart(EngineProfile &engine, QStringList directories)
    : m_engine(engine), m_directories(directories.isEmpty() ? AddOnDirectories() : std::move(directories)) {}

// Leaves the engine with no add-ons once the part is gone.
AddOnsPart::~AddOnsPart() { m_engine.setAddOns({}); }

QStringList AddOnsPart::Apply(const TkrSettings &settings) {
    QStringList enabled;
    // Upper case matches the braced upper-case classId ParseAddOn produces, so stored identifiers
    // of any case enable their add-on.
    for (const QString &id : settings.EnabledAddOns()) enabled << id.toUpper();
    QList<EngineProfile::AddOn> attached;
    QStringList names;
    // Folders are read again on each call, so scripts changed on disk take effect at the next
    // settings change.
    for (const TkrAddonInfo &info : ListAddOns(m_directories)) {
        if (!enabled.contains(info.classId)) continue;
        attached.append({info.name, info.source, info.matches, EngineProfile::AddOn::RunAt(info.runAt)});
        names << info.name;
    }
    m_engine.setAddOns(attached);
    return names;
}

void AddOnsPart::Created(WindowContext &context) {
    TkrSettings &settings = context.settings;
    Apply(settings);
    // settings is captured by reference; the connection lives as long as this part.
    connect(&settings, &TkrSettings::settingChanged, this, [this, &settings](const QString &section) {
        if (section == TkrSettings::AddOnsSection()) Apply(settings);
    });
    auto *manage = new QAction(&context.window);
    manage->setObjectName(QStringLiteral("actTools_ManageAddons"));
    ApplyBuiltInText(*manage, QStringLiteral("FrmMain"));
    connect(manage, &QAction::triggered, this, [this] {
        if (m_options) m_options->ShowOptions(QStringLiteral("tvNode_ManageAddons"));
    });
    context.commands.Register(manage);
    // The action is registered in any case, but placed in the Tools menu only if an opener was set
    // before Created; the trigger checks the opener when it fires.
    if (m_options)
        context.menus.Add(QStringLiteral("pmiTools"), {manage->objectName()},
                          MenuTable::Before(QStringLiteral("actOptions_InternetOptions")));
}

}  // namespace ondrel
