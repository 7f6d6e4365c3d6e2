#pragma once

#include "common/WindowPart.h"

#include <QString>

class QObject;

namespace ondrel {

// The site-icon fetchers' share in the main window: pages start fetchers through
// `StartFetch`, and the window's close ends those still running.
class FavIconWindowPart : public WindowPart {
public:
    static void StartFetch(const QString &address, QObject *target);
    void Close(WindowContext &context) override;
};

}  // namespace ondrel
