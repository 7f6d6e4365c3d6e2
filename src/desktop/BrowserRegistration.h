#pragma once

#include <QString>
#include <QStringList>

namespace ondrel {

// Registration as the user's default browser and of the file associations.
class BrowserRegistration {
public:
    virtual ~BrowserRegistration() = default;
    // Whether the desktop opens web addresses and HTML files with this program.
    virtual bool IsDefaultBrowser() = 0;
    // Puts the program's desktop entry, icon and types in place; false when the entry could not
    // be written.
    virtual bool RegisterCapabilities(const QString &name, const QString &programPath, const QString &description) = 0;
    // Registers when needed and makes the program the desktop's browser.
    virtual void MakeDefaultBrowser() = 0;
    // Gives the role back to the applications chosen before.
    virtual void GiveUpDefaultBrowser() = 0;
    // The group files (".KRGrp") open with this program.
    virtual void RegisterGroupFileAssociation() = 0;
    // Gives the role back and removes what the registration put in place.
    virtual void Unregister() = 0;

    static QString ProgramDescription() {
        return QStringLiteral("Ondrel provides many features that make surfing the web more comfortable.");
    }
};

// The freedesktop registration: the program's desktop entry under the user's applications
// folder, its icon in the user's icon theme, the group-file type in the user's MIME database,
// and the user's choices (mimeapps.list) set through xdg-settings and xdg-mime. Files are
// rewritten only when their content changes, and the desktop's database tools run only then.
// The choices that claiming replaces are recorded, and giving the role back restores them.
class DesktopBrowserRegistration : public BrowserRegistration {
public:
    explicit DesktopBrowserRegistration(QString desktopFileName = QStringLiteral("ondrel.desktop"),
                                        QString programPath = QString());
    bool IsDefaultBrowser() override;
    bool RegisterCapabilities(const QString &name, const QString &programPath, const QString &description) override;
    void MakeDefaultBrowser() override;
    void GiveUpDefaultBrowser() override;
    void RegisterGroupFileAssociation() override;
    void Unregister() override;

    // Whether the desktop entry opens this program: the user's entry, whose Exec line starts with
    // the program's path, or else an installed one (a package's) that starts it.
    bool IsRegistered() const;
    bool IsInstalledEntry() const;

    static QString GroupFileMimeType() { return QStringLiteral("application/x-ondrel-group"); }
    // The types an entry opens, and those that claiming the browser's role makes it the choice for.
    static QStringList EntryMimeTypes();
    static QStringList ClaimedMimeTypes();
    // The group-file type as a shared-mime-info package, as shipped and as registered.
    static QByteArray GroupMimePackage();
    QString DesktopEntryPath() const;
    static QString MimePackagePath();
    static QString IconPath();
    // The choices that claiming replaced, in the form of a mimeapps.list.
    static QString PreviousDefaultsPath();

private:
    QString m_desktopFileName;
    QString m_programPath;
};

}  // namespace ondrel
