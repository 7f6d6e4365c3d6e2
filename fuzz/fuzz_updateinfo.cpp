// The update information file and the version comparison: any file read, every address it keeps
// a web address, and the comparison an order (antisymmetric, the same text equal).

#include "FuzzSupport.h"
#include "update/UpdateInfo.h"

#include <QUrl>

using namespace ondrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const TUpdateInfo info = ReadUpdateInfo(bytes);
    for (const QString &address : {info.downloadUrl, info.whatsNewUrl, info.noUpdateUrl}) {
        if (address.isEmpty()) continue;
        const QString scheme = QUrl(address).scheme().toLower();
        fuzz::require(scheme == QLatin1String("http") || scheme == QLatin1String("https"), "only web addresses are kept");
        fuzz::require(address.size() <= 2048, "values are bounded");
    }
    fuzz::require(info.valid == (!info.downloadUrl.isEmpty() || !info.whatsNewUrl.isEmpty() || !info.noUpdateUrl.isEmpty()),
                  "valid with an address");

    const QString text = QString::fromUtf8(bytes.left(200));
    const qsizetype half = text.size() / 2;
    const QString a = text.left(half), b = text.mid(half);
    fuzz::require(CompareVersions(a, b) == -CompareVersions(b, a), "the comparison is antisymmetric");
    fuzz::require(CompareVersions(a, a) == 0, "a version equals itself");
    fuzz::require(info.newer == (CompareVersions(QStringLiteral(ONDREL_VERSION), info.version) < 0), "newer by the comparison");
    return 0;
}
