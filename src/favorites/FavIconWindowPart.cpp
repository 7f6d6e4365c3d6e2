#include "FavIconWindowPart.h"

#include "FavIconThread.h"

namespace ondrel {

void FavIconWindowPart::StartFetch(const QString &address, QObject *target) { TkrFaviconThread::Start(address, target); }

void FavIconWindowPart::Close(WindowContext &) { TkrFaviconThread::StopAll(2000); }

}  // namespace ondrel
