#pragma once

#include "common/WindowPart.h"

#include <QString>

class QObject;

namespace ondrel {

class SiteIcons;

// The site-icon fetchers' share in the main window: pages start fetchers through
// `StartFetch`, every icon fetched is kept in the site icons for the favorites and the
// history, and the window's close ends the fetchers still running.
class FavIconWindowPart : public WindowPart {
public:
    explicit FavIconWindowPart(SiteIcons &icons) : m_icons(icons) {}
    // The reply reaches the target's "FavIconReply(QImage, QString)" unless the target is gone.
    void StartFetch(const QString &iconAddress, const QString &pageAddress, QObject *target);
    void OfferPageServices(PageServices &services) override;
    void Close(WindowContext &context) override;

private:
    SiteIcons &m_icons;
};

}  // namespace ondrel
