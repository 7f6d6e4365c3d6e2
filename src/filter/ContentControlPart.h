#pragma once

#include "common/WindowPart.h"
#include "filter/ContentFilter.h"
#include "filter/FilterLists.h"
#include "filter/PopupBlocker.h"
#include "platform/ZoneMap.h"

#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

namespace ondrel {

class EngineProfile;
class OptionsOpener;
class Questions;
class TkrSettings;

// The pop-up blocker and the content filter in the program: it puts the filter below the
// engine, keeps the imported lists and their element hiding in force, and gives the main
// window its commands ("Content Filter", "Organize Content Filter...", "Allow Pop-ups...",
// the pop-up settings) and the Shift + right click on images.
class ContentControlPart : public QObject, public WindowPart {
    Q_OBJECT
public:
    static constexpr const char *kHidingScriptName = "ondrel-element-hiding";

    ContentControlPart(TkrSettings &settings, Questions &questions, EngineProfile &engine,
                       QString listFolder = FilterListManager::defaultFolder(), QObject *parent = nullptr);
    ~ContentControlPart() override;

    PopupBlocker &popupBlocker() { return m_popups; }
    ContentFilter &contentFilter() { return m_filter; }
    FilterListManager &filterLists() { return m_lists; }
    ZoneMap &zones() { return m_zones; }

    // The pages' new windows are judged by the pop-up blocker.
    void OfferPageServices(PageServices &services) override;
    void Created(WindowContext &context) override;
    // Shortly after the window is shown: the kept lists start converting then, so that the
    // conversion does not compete with the first page for the processor.
    void LinksTimer(WindowContext &context) override;
    void StartFilterLists();
    void Close(WindowContext &context) override;

    // The dialog that adds a pattern for an image of a page; true: the click was handled.
    bool AddFilterFromImage(const QString &imageUrl);
    void ShowContentFilterDialog();
    void ShowPopupSettings();
    // The options dialog, which the pop-up and content filter commands then open at their pages.
    void setOptionsOpener(OptionsOpener *opener) { m_options = opener; }

private:
    bool m_listsStarted = false;
    void applyLists(const std::shared_ptr<const CompiledFilterLists> &lists);
    // A command of the window whose caption is the message captionKey, and follows a change of language.
    QAction *addCommand(WindowContext &context, const char *name, const char *captionKey, std::function<void()> run);

    TkrSettings &m_settings;
    Questions &m_questions;
    EngineProfile &m_engine;
    ZoneMap m_zones;
    PopupBlocker m_popups;
    ContentFilter m_filter;
    FilterListManager m_lists;
    QPointer<QWidget> m_window;
    OptionsOpener *m_options = nullptr;
};

}  // namespace ondrel
