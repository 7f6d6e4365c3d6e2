#pragma once

#include <QFile>
#include <QString>

namespace ondrel::test {

// The published EasyList and EasyPrivacy as a Debian package ships them (the install script adds
// the package); an empty text when the list is not there.
inline QString readPublishedList(const QString &name) {
    QFile file(QStringLiteral("/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist/") + name);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
}

}  // namespace ondrel::test
