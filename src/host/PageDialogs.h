#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWebEngineProfile;

namespace ondrel {

// One question of a page: alert, confirm, prompt, or "leave this page?".
struct PageDialogRequest {
    enum Kind { Alert, Confirm, Prompt, Leave };
    Kind kind = Alert;
    QString title;  // the asking page's host, whole
    QString text;
    QString value;  // a prompt's default answer
};

struct PageDialogAnswer {
    bool accepted = false;
    QString value;
};

// The box of one page's question. It lies over the page's view only, covering it, so the
// page cannot be used while it is open and the rest of the program can.
class PageDialogBox : public QWidget {
    Q_OBJECT
public:
    PageDialogBox(QWidget *view, const PageDialogRequest &request, bool offerStop);

Q_SIGNALS:
    void finished(bool accepted, const QString &value, bool stopDialogs);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void finish(bool accepted);

    QFrame *m_panel;
    QLineEdit *m_value = nullptr;
    QCheckBox *m_stop = nullptr;
    bool m_done = false;
};

// The questions of one page, shown one at a time over its view. From the second question in
// a row on, the box offers to stop the page from asking more; a stopped page gets its
// questions refused at once until it loads a new document.
class PageDialogs : public QObject {
    Q_OBJECT
public:
    using Reply = std::function<void(const PageDialogAnswer &)>;

    explicit PageDialogs(QWidget *view);
    ~PageDialogs() override;

    // Answers later through the reply; the reply is dropped when the id is cancelled.
    int ask(const PageDialogRequest &request, Reply reply);
    void cancel(int id);
    // Asks and waits in a local event loop (the engine's own synchronous dialog path).
    PageDialogAnswer askAndWait(const PageDialogRequest &request);
    bool stopped() const { return m_stopped; }
    // A new document: it may ask again, and its first question is not "in a row".
    void documentChanged();

private:
    struct Pending {
        int id;
        PageDialogRequest request;
        Reply reply;
    };
    void showNext();
    void onFinished(bool accepted, const QString &value, bool stopDialogs);

    QPointer<QWidget> m_view;
    std::deque<Pending> m_queue;
    QPointer<PageDialogBox> m_box;
    int m_shownId = 0;
    int m_nextId = 1;
    int m_inRow = 0;
    bool m_stopped = false;
    QElapsedTimer m_lastAnswer;
};

// Pages ask their script dialogs through this scheme: a synchronous request holds the page's
// script while the program stays free, and the answer goes back as the response.
namespace PageDialogScheme {

inline constexpr char kName[] = "ondrel-dialog";
// Registers the scheme; must run before the application object exists.
void Register();
bool IsRegistered();
// Serves the scheme on the profile (once per profile).
void InstallOn(QWebEngineProfile *profile);
// The script that routes a page's alert, confirm and prompt to the dialogs of the given
// token; a page without the scheme keeps the engine's own dialogs.
QString PageScript(const QString &token);
// Connects a token to a page's dialogs for as long as both live.
QString Enrol(PageDialogs *dialogs);

}  // namespace PageDialogScheme

}  // namespace ondrel
