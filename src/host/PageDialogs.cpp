/*
 * Shows a page's script questions as a box over its view and answers them through a custom URL
 * scheme. PageDialogs keeps one page's pending questions in a queue and shows the front one in a
 * PageDialogBox, whose finished signal answers that question and shows the next. An injected page
 * script turns alert, confirm and prompt into synchronous requests on the scheme. The handler
 * finds the page's PageDialogs by the enrolled token in the request host, asks it, and sends the
 * answer back as JSON.
 */
#include "PageDialogs.h"

#include "ProgramScheme.h"
#include "common/StartupTrace.h"
#include "i18n/Messages.h"

#include <QBuffer>
#include <QCheckBox>
#include <QEvent>
#include <QEventLoop>
#include <QHash>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

namespace ondrel {

namespace {

// A question that comes this soon after the page's last answer counts as one in a row.
constexpr qint64 kInRowMs = 3000;
// The longest text shown; a page's text beyond it is cut.
constexpr int kMaxText = 10000;

}  // namespace

// ---- PageDialogBox ----

PageDialogBox::PageDialogBox(QWidget *view, const PageDialogRequest &request, bool offerStop)
    : QWidget(view), m_panel(new QFrame(this)) {
    // The widget itself is a translucent shade over the whole view, and the opaque panel with the
    // question sits on it, taking the view's colours.
    setObjectName(QStringLiteral("pageDialog"));
    // The box deletes itself once closed; PageDialogs holds it through a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, QColor(0, 0, 0, 60));
    setPalette(shade);
    m_panel->setFrameShape(QFrame::StyledPanel);
    m_panel->setAutoFillBackground(true);
    m_panel->setPalette(view->palette());

    auto *layout = new QVBoxLayout(m_panel);
    auto *title = new QLabel(request.title);  // the host whole: the person must see who asks
    title->setObjectName(QStringLiteral("pageDialogTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    // A Leave question shows the program's own message instead of the page's text.
    const QString shown = request.kind == PageDialogRequest::Leave ? Msg("CKR_PageDialogLeave") : request.text.left(kMaxText);
    auto *text = new QLabel(shown);
    text->setObjectName(QStringLiteral("pageDialogText"));
    text->setTextFormat(Qt::PlainText);  // a page's text is never markup here
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    if (request.kind == PageDialogRequest::Prompt) {
        m_value = new QLineEdit(request.value.left(kMaxText));
        m_value->setObjectName(QStringLiteral("pageDialogValue"));
        layout->addWidget(m_value);
    }
    if (offerStop) {
        m_stop = new QCheckBox(Msg("CKR_PageDialogStop"));
        m_stop->setObjectName(QStringLiteral("pageDialogStop"));
        layout->addWidget(m_stop);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(Msg("CKR_BtnOk"));
    ok->setObjectName(QStringLiteral("pageDialogOk"));
    ok->setDefault(true);
    buttons->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, [this] { finish(true); });
    // An alert gets only OK; confirm, prompt and leave also get Cancel, which answers not
    // accepted.
    if (request.kind != PageDialogRequest::Alert) {
        auto *cancel = new QPushButton(Msg("CKR_BtnCancel"));
        cancel->setObjectName(QStringLiteral("pageDialogCancel"));
        buttons->addWidget(cancel);
        connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
    }
    layout->addLayout(buttons);

    view->installEventFilter(this);
    setGeometry(view->rect());
    // The panel is the view's width less 40, kept within 200 to 480: a 300-wide view gives 260, a
    // 1000-wide one 480, and a 150-wide one 200.
    m_panel->setFixedWidth(qBound(200, view->width() - 40, 480));
    m_panel->adjustSize();
    m_panel->move((width() - m_panel->width()) / 2, 40);
    show();
    raise();
    if (m_value) m_value->setFocus();
    else ok->setFocus();
}

bool PageDialogBox::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize && watched == parentWidget()) {
        setGeometry(parentWidget()->rect());
        m_panel->move((width() - m_panel->width()) / 2, 40);
    }
    return QWidget::eventFilter(watched, event);
}

// Escape and Enter answer the box, before the window's commands on those keys (Stop) take them.
bool PageDialogBox::event(QEvent *event) {
    // Accepting the override sends these keys to keyPressEvent here rather than to a shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void PageDialogBox::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) finish(false);
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) finish(true);
    else QWidget::keyPressEvent(event);
}

// m_done lets only the first answer through, so a second click or key press before the box is gone
// emits nothing more.
void PageDialogBox::finish(bool accepted) {
    if (m_done) return;
    m_done = true;
    Q_EMIT finished(accepted, m_value ? m_value->text() : QString(), m_stop && m_stop->isChecked());
    close();
}

// ---- PageDialogs ----

PageDialogs::PageDialogs(QWidget *view) : QObject(view), m_view(view) {}

// The box is a child of the view, not of this object, so it can outlive it; cutting the connection
// keeps its answer from reaching here.
PageDialogs::~PageDialogs() {
    if (m_box) m_box->disconnect(this);
}

// An id is taken even for a refused question. A stopped page, or one whose view is gone, gets the
// empty answer (not accepted, no value) before ask returns.
int PageDialogs::ask(const PageDialogRequest &request, Reply reply) {
    const int id = m_nextId++;
    if (m_stopped || !m_view) {
        reply({});
        return id;
    }
    m_queue.push_back({id, request, std::move(reply)});
    if (!m_box) showNext();
    return id;
}

// The reply of a cancelled question is never called. When it is the one on screen, the box is
// disconnected before it closes so that no answer arrives, and the next question is shown.
void PageDialogs::cancel(int id) {
    std::erase_if(m_queue, [id](const Pending &pending) { return pending.id == id; });
    if (m_box && m_shownId == id) {
        m_box->disconnect(this);
        m_box->close();
        m_box = nullptr;
        showNext();
    }
}

// The reply may already have run inside ask (for a stopped page), which is why done is checked
// before the loop starts. If this object is destroyed during the wait, the empty answer is
// returned.
PageDialogAnswer PageDialogs::askAndWait(const PageDialogRequest &request) {
    PageDialogAnswer answer;
    QEventLoop loop;
    bool done = false;
    const int id = ask(request, [&](const PageDialogAnswer &given) {
        answer = given;
        done = true;
        loop.quit();
    });
    if (!done) {
        // The page may go away while it waits: its dialogs go with it, and so does the wait.
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
        if (!done) return {};
    }
    Q_UNUSED(id);
    return answer;
}

void PageDialogs::documentChanged() {
    m_stopped = false;
    m_inRow = 0;
}

void PageDialogs::showNext() {
    if (m_queue.empty() || !m_view) return;
    // Example: the first question counts 1 and offers no stop; a second one shown within 3000 ms
    // of answering the first counts 2 and offers it; after a longer pause the count starts again
    // at 1. Before any answer the timer is invalid, so the count is 1.
    const bool inRow = m_lastAnswer.isValid() && m_lastAnswer.elapsed() < kInRowMs;
    m_inRow = inRow ? m_inRow + 1 : 1;
    m_shownId = m_queue.front().id;
    m_box = new PageDialogBox(m_view, m_queue.front().request, m_inRow >= 2);
    connect(m_box, &PageDialogBox::finished, this, &PageDialogs::onFinished);
    qCDebug(lcTrace) << "page dialog shown" << int(m_queue.front().request.kind);
}

// The box has closed itself, so the pointer is cleared first and the timer of the last answer is
// restarted.
void PageDialogs::onFinished(bool accepted, const QString &value, bool stopDialogs) {
    m_box = nullptr;
    m_lastAnswer.start();
    if (stopDialogs) m_stopped = true;
    // The answer belongs to the front question only if that is still the one that was shown.
    if (m_queue.empty() || m_queue.front().id != m_shownId) return;
    Pending answered = std::move(m_queue.front());
    m_queue.pop_front();
    answered.reply({accepted, value});
    if (m_stopped) {
        // Once the page is stopped, every other waiting question gets the empty answer; the queue
        // is emptied before those replies run.
        auto refused = std::exchange(m_queue, {});
        for (Pending &pending : refused) pending.reply({});
    }
    showNext();
}

// ---- the scheme ----

namespace PageDialogScheme {

namespace {

// Maps each enrolled token to its page's PageDialogs; this one registry is shared by every profile
// the handler serves.
SchemeTokens<PageDialogs> &enrolled() {
    static SchemeTokens<PageDialogs> pages;
    return pages;
}

// The buffer is kept until the job is destroyed.
void replyWith(QWebEngineUrlRequestJob *job, const QJsonObject &answer) {
    auto *body = new QBuffer;
    body->setData(QJsonDocument(answer).toJson(QJsonDocument::Compact));
    body->open(QIODevice::ReadOnly);
    QObject::connect(job, &QObject::destroyed, body, &QObject::deleteLater);
    job->reply(QByteArrayLiteral("application/json"), body);
}

QString titleOf(const QUrl &origin) {
    if (!origin.host().isEmpty()) return origin.host();
    return origin.isEmpty() ? QString() : origin.toString();
}

class Handler : public QWebEngineUrlSchemeHandler {
public:
    // The request host carries the token and its path the kind of question; m holds the text and v
    // a prompt's default.
    void requestStarted(QWebEngineUrlRequestJob *job) override {
        const QUrl url = job->requestUrl();
        PageDialogs *dialogs = enrolled().Find(url.host());
        static const QHash<QString, PageDialogRequest::Kind> kinds = {{QStringLiteral("/alert"), PageDialogRequest::Alert},
                                                                      {QStringLiteral("/confirm"), PageDialogRequest::Confirm},
                                                                      {QStringLiteral("/prompt"), PageDialogRequest::Prompt}};
        if (!dialogs || !kinds.contains(url.path())) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);  // the page falls back to the engine's dialogs
            return;
        }
        const QUrlQuery query(url);
        PageDialogRequest request;
        request.kind = kinds.value(url.path());
        request.title = titleOf(job->initiator());  // the engine's word on who asks, not the page's
        request.text = query.queryItemValue(QStringLiteral("m"), QUrl::FullyDecoded);
        request.value = query.queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded);
        // A stopped page gets an immediate refusal with stopped set, which makes the page's script
        // refuse its later questions itself, without a request.
        if (dialogs->stopped()) {
            replyWith(job, {{QStringLiteral("accepted"), false}, {QStringLiteral("stopped"), true}});
            return;
        }
        // The job may be destroyed before the person answers, so the reply checks it through a
        // QPointer, and checks the page's dialogs through another.
        QPointer<QWebEngineUrlRequestJob> waiting(job);
        QPointer<PageDialogs> owner(dialogs);
        const int id = dialogs->ask(request, [waiting, owner](const PageDialogAnswer &answer) {
            if (!waiting) return;
            replyWith(waiting, {{QStringLiteral("accepted"), answer.accepted},
                                {QStringLiteral("value"), answer.value},
                                {QStringLiteral("stopped"), owner && owner->stopped()}});
        });
        // A page that goes away while its question is open takes the question with it.
        QObject::connect(job, &QObject::destroyed, dialogs, [owner, id] {
            if (owner) owner->cancel(id);
        });
    }
};

}  // namespace

// A page's security policy does not close the way to its dialogs: a page that forbids
// connections would otherwise get the engine's dialogs, which wait in a loop of their own.
void Register() { ProgramScheme::Register(kName); }

bool IsRegistered() { return ProgramScheme::IsRegistered(kName); }

void InstallOn(QWebEngineProfile *profile) {
    // One handler object serves the scheme on every profile it is installed on.
    static Handler handler;
    ProgramScheme::InstallOn(profile, kName, &handler);
}

QString Enrol(PageDialogs *dialogs) { return enrolled().Enrol(dialogs); }

QString PageScript(const QString &token) {
    // Runs in the page's own world before its scripts. A question that cannot go through the
    // scheme (the document may not wait for a request, a text that cannot be sent) uses the
    // engine's dialog.
    static const char script[] = R"JS(
(function() {
  if (window.__ondrelDialogs) return;
  Object.defineProperty(window, '__ondrelDialogs', { value: true });
  var engine = { alert: window.alert, confirm: window.confirm, prompt: window.prompt };
  var stopped = false;
  function ask(kind, message, value) {
    if (stopped) return { accepted: false };
    try {
      var x = new XMLHttpRequest();
      x.open('GET', 'ondrel-dialog://%1/' + kind + '?m=' + encodeURIComponent(message) +
             '&v=' + encodeURIComponent(value), false);
      x.send();
      if (x.status !== 200) return null;
      var answer = JSON.parse(x.responseText);
      if (answer.stopped) stopped = true;
      return answer;
    } catch (e) {
      return null;
    }
  }
  function text(v) { return v === undefined ? '' : String(v); }
  window.alert = function alert(message) {
    if (!ask('alert', text(message), '')) engine.alert.apply(window, arguments);
  };
  window.confirm = function confirm(message) {
    var answer = ask('confirm', text(message), '');
    return answer ? !!answer.accepted : engine.confirm.apply(window, arguments);
  };
  window.prompt = function prompt(message, value) {
    var answer = ask('prompt', text(message), text(value));
    if (!answer) return engine.prompt.apply(window, arguments);
    return answer.accepted ? String(answer.value) : null;
  };
})();
)JS";
    return QString::fromLatin1(script).arg(token);
}

}  // namespace PageDialogScheme

}  // namespace ondrel
