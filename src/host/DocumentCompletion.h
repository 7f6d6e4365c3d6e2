#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace ondrel {

// When a page's documents are complete, as the program's own script reports them: the script
// runs in every frame at any depth; a frame tells the top document when it has loaded, and the
// top document tells the program about each frame and then about itself, once the messages its
// frames sent before have arrived. The engine's own word on the top document stands in when
// the script does not run (a blank page, an image) or cannot report (a same-page jump).
class DocumentCompletion : public QObject {
    Q_OBJECT
public:
    // How long the top document's completion waits for the script after the engine's word.
    static constexpr int kScriptWaitMs = 300;

    explicit DocumentCompletion(QObject *parent = nullptr);

    // The script of the program's world for every document; a token of this page keeps the
    // page's own scripts from posing as its frames.
    QString ProgramWorldScript() const;
    // The script of the page's world: window.status assignments become status text.
    static QString PageWorldScript();

    void LoadStarted();
    // The engine finished loading the top document.
    void LoadFinished(const QString &url);
    // The script's reports: it runs in the new top document, a frame is complete, the top is.
    void ScriptStarted();
    void FrameReported(const QString &url);
    void TopReported(const QString &url);

Q_SIGNALS:
    void frameComplete(const QString &url);
    void topComplete(const QString &url);

private:
    void finishTop();

    QString m_token;
    bool m_scriptRunning = false;  // the script runs in the top document of this load
    bool m_waiting = false;        // the engine has finished; the script's word is awaited
    QString m_finishedUrl;
    QString m_reportedUrl;  // the top document the script reported before the engine did
    QTimer m_wait;
};

}  // namespace ondrel
