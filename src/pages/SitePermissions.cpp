/*
 * Passes each origin and permission straight to the settings store, which keeps the answers; an
 * optional without a value means nothing is remembered.
 */
#include "SitePermissions.h"

#include "settings/TkrSettings.h"

namespace ondrel {

std::optional<bool> SitePermissions::Remembered(const QString &origin, const QString &permission) const {
    return m_settings.SitePermission(origin, permission);
}

void SitePermissions::Remember(const QString &origin, const QString &permission, bool allow) {
    m_settings.SetSitePermission(origin, permission, allow);
}

}  // namespace ondrel
