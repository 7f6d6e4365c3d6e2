#pragma once

#include <QString>

#include <optional>

namespace ondrel {

// What a site may ask for.
enum class PagePermission { Location, Notifications, Camera, Microphone, CameraAndMicrophone, ScreenSharing, Unknown };

// The stable name of a permission, as remembered answers are kept.
inline QString PermissionName(PagePermission permission) {
    switch (permission) {
    case PagePermission::Location:
        return QStringLiteral("location");
    case PagePermission::Notifications:
        return QStringLiteral("notifications");
    case PagePermission::Camera:
        return QStringLiteral("camera");
    case PagePermission::Microphone:
        return QStringLiteral("microphone");
    case PagePermission::CameraAndMicrophone:
        return QStringLiteral("camera-microphone");
    case PagePermission::ScreenSharing:
        return QStringLiteral("screen");
    case PagePermission::Unknown:
        break;
    }
    return QString();
}

// The answers a person asked to remember for a site (its origin, "scheme://host:port").
class PermissionMemory {
public:
    virtual ~PermissionMemory() = default;
    virtual std::optional<bool> Remembered(const QString &origin, const QString &permission) const = 0;
    virtual void Remember(const QString &origin, const QString &permission, bool allow) = 0;
};

}  // namespace ondrel
