#pragma once

#include "common/WindowPart.h"

#include <QObject>
#include <QStringList>

namespace ondrel {

class EngineProfile;
class OptionsOpener;

// Add-ons in the main window: the add-ons the person enabled run in the pages' documents, and
// "Manage Add-ons..." opens their page of the options dialog.
class AddOnsPart : public QObject, public WindowPart {
    Q_OBJECT
public:
    // Empty directories: the program's and the user's add-on folders.
    explicit AddOnsPart(EngineProfile &engine, QStringList directories = {});
    ~AddOnsPart() override;

    void setOptionsOpener(OptionsOpener *opener) { m_options = opener; }
    void Created(WindowContext &context) override;

    // Puts the enabled add-ons in force for the pages' next documents; their names.
    QStringList Apply(const TkrSettings &settings);

private:
    EngineProfile &m_engine;
    QStringList m_directories;
    OptionsOpener *m_options = nullptr;
};

}  // namespace ondrel
