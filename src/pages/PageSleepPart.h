#pragma once

#include "common/WindowPart.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QAction;

namespace ondrel {

class PageArea;
class PageSleepPolicy;
class TkrSettings;

// Puts the window's pages out of sight to sleep after the delays of the settings
// ("PageFreezeDelay", "PageDiscardDelay", in seconds; 0: never), and gives the tab menu's
// "Keep Awake" command, which keeps the active page from sleeping.
class PageSleepPart : public QObject, public WindowPart {
    Q_OBJECT
public:
    PageSleepPart();
    ~PageSleepPart() override;

    void Created(WindowContext &context) override;
    void Close(WindowContext &context) override;

    PageSleepPolicy *policy() const { return m_policy.get(); }

private:
    void showActivePageChoice();

    TkrSettings *m_settings = nullptr;
    PageArea *m_pages = nullptr;
    std::unique_ptr<PageSleepPolicy> m_policy;
    QPointer<QAction> m_keepAwake;
};

}  // namespace ondrel
