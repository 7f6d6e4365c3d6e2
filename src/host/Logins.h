#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace ondrel {

// A site or a proxy that asks for a user name and password.
struct LoginRequest {
    QUrl url;       // the address that was asked for
    QString host;   // the site's or the proxy's host, as the question names it
    QString realm;  // what the server calls the protected area
    bool proxy = false;
};

// Answers a login question: true with the user name and password, false when the person cancels.
using LoginAsker = std::function<bool(const LoginRequest &request, QString &user, QString &password)>;

}  // namespace ondrel
