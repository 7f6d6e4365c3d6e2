#pragma once

#include "common/WindowPart.h"
#include "privacy/HistoryEraser.h"

#include <QObject>

#include <functional>

class QWidget;

namespace ondrel {

class DownloadList;
class EngineProfile;
class HistoryStore;
class Questions;
class TFrmOptions;
struct OptionsPage;

// What holds each kind of trace here: the typed-address lists, the engine's visited links,
// the history store and the finished downloads, the engine's HTTP cache and its cookies, the
// remembered answers to sites' permission requests, and the entries the program added to the
// desktop's recently-used list. Any of the stores may be missing (null): its part is left.
TraceErasers DesktopTraceErasers(TkrSettings &settings, EngineProfile *engine, HistoryStore *history, DownloadList *downloads,
                                 QString recentlyUsedFile);

// The history eraser in the main window: the Tools menu's "Clear History" commands, erasing
// by "Close_ClearHistory_Mode" when the window closes, and the options dialog's page.
class HistoryEraserPart : public QObject, public WindowPart {
    Q_OBJECT
public:
    // Who asks the questions over an owner window (the main window or the options dialog).
    using QuestionsFor = std::function<Questions &(QWidget *owner)>;

    HistoryEraserPart(TraceErasers erasers, QuestionsFor questions, QObject *parent = nullptr);

    const HistoryEraser &eraser() const { return m_eraser; }

    void Created(WindowContext &context) override;
    void Close(WindowContext &context) override;

    // The options dialog's "History Eraser" page over these settings.
    OptionsPage MakeOptionsPage(TFrmOptions &dialog, TkrSettings &settings);

private:
    HistoryEraser m_eraser;
    QuestionsFor m_questions;
};

}  // namespace ondrel
