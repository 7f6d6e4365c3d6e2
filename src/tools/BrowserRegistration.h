#pragma once

#include <QString>

namespace ondrel {

// Registration as the user's default browser and of the file associations.
class BrowserRegistration {
public:
    virtual ~BrowserRegistration() = default;
    virtual bool IsDefaultBrowser() = 0;
    virtual void RegisterCapabilities(const QString &name, const QString &programPath, const QString &description) = 0;
    virtual void MakeDefaultBrowser() = 0;
    virtual void GiveUpDefaultBrowser() = 0;
    virtual void RegisterGroupFileAssociation() = 0;
};

// Asks the desktop (xdg-settings) which browser is the default; registering is done by the
// desktop-entry installer, which this object does not perform.
class DesktopBrowserRegistration : public BrowserRegistration {
public:
    explicit DesktopBrowserRegistration(QString desktopFileName = QStringLiteral("ondrel.desktop"));
    bool IsDefaultBrowser() override;
    void RegisterCapabilities(const QString &, const QString &, const QString &) override {}
    void MakeDefaultBrowser() override;
    void GiveUpDefaultBrowser() override {}
    void RegisterGroupFileAssociation() override {}

private:
    QString m_desktopFileName;
};

}  // namespace ondrel
