#pragma once

#include "common/WindowPart.h"

#include <QObject>

namespace ondrel {

class HistoryStore;

// The history's share in the main window: every completed top-level document of a page is
// recorded as a visit (not the engine's error pages, nor blank or internal pages), a page's
// new title renews its entry.
class HistoryWindowPart : public QObject, public WindowPart {
    Q_OBJECT
public:
    explicit HistoryWindowPart(HistoryStore &store, QObject *parent = nullptr);
    void Created(WindowContext &context) override;

private:
    HistoryStore &m_store;
};

}  // namespace ondrel
