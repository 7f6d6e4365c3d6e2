#pragma once

#include "host/Permissions.h"

namespace ondrel {

class TkrSettings;

// The sites' remembered permission answers, kept in the settings store.
class SitePermissions : public PermissionMemory {
public:
    explicit SitePermissions(TkrSettings &settings) : m_settings(settings) {}

    std::optional<bool> Remembered(const QString &origin, const QString &permission) const override;
    void Remember(const QString &origin, const QString &permission, bool allow) override;

private:
    TkrSettings &m_settings;
};

}  // namespace ondrel
