#pragma once

#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"

#include <QTemporaryDir>

#include <memory>

namespace ondrel::test {

// A registry hive in a temporary folder of its own, and the program's settings on it. The
// settings are made on first use, so tests that make their own (another program key, another
// environment) find the hive untouched. The folder and all in it go with the object.
class TempHive {
public:
    TempHive() = default;
    TempHive(const TempHive &) = delete;
    TempHive &operator=(const TempHive &) = delete;

    // A path in the hive's folder, for the test's other files.
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    QString path() const { return m_dir.path(); }

    RegistryHive &hive() { return m_hive; }
    TkrSettings &settings() {
        if (!m_settings) m_settings = std::make_unique<TkrSettings>(m_hive);
        return *m_settings;
    }
    // The settings read afresh from the hive, as the next start reads them (some values are read
    // only when the settings are made).
    TkrSettings &reopenSettings() {
        m_settings.reset();
        return settings();
    }

private:
    QTemporaryDir m_dir;
    RegistryHive m_hive{m_dir.filePath(QStringLiteral("registry.sqlite"))};
    std::unique_ptr<TkrSettings> m_settings;
};

}  // namespace ondrel::test
