#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

class QWebEngineProfile;
class QWebEngineUrlSchemeHandler;

namespace ondrel {

// The program's own schemes that pages reach with synchronous requests (their dialogs, their
// external object): registered before the application object exists, served once on each
// profile, with one token per page that names the page's object to the scheme's handler.
namespace ProgramScheme {

// Reached from pages of any origin, secure ones included, whatever a page's security policy
// says of connections: the policy rules the page's own requests, not the program's way to the
// page's own objects.
void Register(const char *name);
bool IsRegistered(const char *name);
void InstallOn(QWebEngineProfile *profile, const char *name, QWebEngineUrlSchemeHandler *handler);

}  // namespace ProgramScheme

// The tokens of one scheme, each naming an object for as long as it lives.
template <class Object>
class SchemeTokens {
public:
    QString Enrol(Object *object) {
        const QString token = QUuid::createUuid().toString(QUuid::Id128);
        m_objects.insert(token, object);
        QObject::connect(object, &QObject::destroyed, [this, token] { m_objects.remove(token); });
        return token;
    }
    Object *Find(const QString &token) const { return m_objects.value(token).data(); }

private:
    QHash<QString, QPointer<Object>> m_objects;
};

}  // namespace ondrel
