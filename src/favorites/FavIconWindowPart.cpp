/*
 * Gives each page a starter that fetches a site icon, delivers it to the page's FavIconReply and
 * then records it in the shared site icons under the page address, plus a lookup of icons already
 * stored.
 */
#include "FavIconWindowPart.h"

#include "FavIconThread.h"
#include "SiteIcons.h"

#include <QIcon>
#include <QImage>
#include <QPointer>

namespace ondrel {

void FavIconWindowPart::StartFetch(const QString &iconAddress, const QString &pageAddress, QObject *target) {
    QPointer<SiteIcons> icons(&m_icons);
    TkrFaviconThread::Start(iconAddress, target, [target, icons, pageAddress](const QImage &icon, const QString &address) {
        // The fetcher runs this only while target lives; the icon, null after a failure, is
        // remembered as well.
        QMetaObject::invokeMethod(target, "FavIconReply", Qt::DirectConnection, Q_ARG(QImage, icon), Q_ARG(QString, address));
        if (icons) icons->Remember(pageAddress, address, icon);
    });
}

void FavIconWindowPart::OfferPageServices(PageServices &services) {
    services.favIconStarter = [this](const QString &icon, const QString &page, QObject *target) {
        StartFetch(icon, page, target);
    };
    services.storedIcon = [this](const QString &page) { return m_icons.IconOfPage(page); };
}

// Waits up to two seconds for each running fetcher.
void FavIconWindowPart::Close(WindowContext &) { TkrFaviconThread::StopAll(2000); }

}  // namespace ondrel
