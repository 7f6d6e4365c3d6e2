#include "EngineScripts.h"

#include <QFile>
#include <QHash>

namespace ondrel {

QString EngineScript(QStringView name) {
    static QHash<QString, QString> loaded;  // the pages' scripts are asked for on the GUI thread only
    const QString key = name.toString();
    if (const auto known = loaded.constFind(key); known != loaded.cend()) return *known;
    QFile file(QStringLiteral(":/ondrel/host/scripts/%1.js").arg(key));
    QString source;
    if (file.open(QIODevice::ReadOnly)) source = QString::fromUtf8(file.readAll());
    else qWarning("Ondrel: the page script %s is missing from the program", qPrintable(key));
    loaded.insert(key, source);
    return source;
}

}  // namespace ondrel
