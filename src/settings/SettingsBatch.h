#pragma once

// Private to the settings library: groups writes into one atomic step of the hive.

#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"

#include <utility>

namespace ondrel {

// The changes made inside a batch are announced when the outermost batch has been committed;
// a batch that is not committed rolls back and announces nothing.
class TkrSettings::Batch {
public:
    explicit Batch(TkrSettings &settings) : m_settings(settings), m_transaction(settings.m_hive) { ++m_settings.m_batchDepth; }
    ~Batch() {
        if (--m_settings.m_batchDepth == 0) m_settings.m_pending.clear();
    }
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

    bool commit() {
        const bool stored = m_transaction.commit();
        if (m_settings.m_batchDepth == 1) {
            const auto pending = std::exchange(m_settings.m_pending, {});
            if (stored)
                for (const auto &[section, name] : pending) Q_EMIT m_settings.settingChanged(section, name);
        }
        return stored;
    }

private:
    TkrSettings &m_settings;
    RegistryHive::Transaction m_transaction;
};

}  // namespace ondrel
