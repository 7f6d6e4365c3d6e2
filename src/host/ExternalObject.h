#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantList>

namespace ondrel {

class TZTCustomWB;

// The page's external object, reached from the program's script world: every call goes to
// the host's command handler; without one it answers null.
class ExternalObject : public QObject {
    Q_OBJECT
public:
    explicit ExternalObject(TZTCustomWB *host) : m_host(host) {}
    Q_INVOKABLE QVariant invoke(const QString &name, const QVariantList &args);

private:
    TZTCustomWB *m_host;
};

}  // namespace ondrel
