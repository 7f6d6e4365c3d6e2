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

    static QString ProgramDescription() {
        return QStringLiteral("Ondrel provides many features that make surfing the web more comfortable.");
    }
};

// The desktop's registration: the program's desktop entry under the user's applications
// folder, the group-file type in the user's MIME database, and xdg-settings / xdg-mime for the
// defaults. Files are rewritten only when their content changes, and the desktop's database
// tools run only then.
class DesktopBrowserRegistration : public BrowserRegistration {
public:
    explicit DesktopBrowserRegistration(QString desktopFileName = QStringLiteral("ondrel.desktop"));
    bool IsDefaultBrowser() override;
    void RegisterCapabilities(const QString &name, const QString &programPath, const QString &description) override;
    void MakeDefaultBrowser() override;
    void GiveUpDefaultBrowser() override {}
    // The group files (".KRGrp") get their own type, opened by this program.
    void RegisterGroupFileAssociation() override;

    static QString GroupFileMimeType() { return QStringLiteral("application/x-ondrel-group"); }
    QString DesktopEntryPath() const;
    static QString MimePackagePath();

private:
    QString m_desktopFileName;
};

}  // namespace ondrel
