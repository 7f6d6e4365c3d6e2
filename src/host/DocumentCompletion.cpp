#include "DocumentCompletion.h"

#include <QUrl>
#include <QUuid>

namespace ondrel {

namespace {

// %1: the token. A frame posts its reports to the top window; the top window's listener, the
// first of all, takes them before the page's own listeners can see them.
const char kProgramWorld[] = R"JS(
(function() {
  if (window.__ondrelFrames) return;
  window.__ondrelFrames = true;
  var token = '%1';
  if (window !== window.top) {
    var tell = function(message) {
      message.ondrel = token;
      try { window.top.postMessage(message, '*'); } catch (x) {}
    };
    window.addEventListener('load', function() { tell({ frame: document.URL }); });
    document.addEventListener('ondrel-status', function(e) { tell({ status: String(e.detail) }); });
    return;
  }
  var send = function(kind, text) {
    var bridge = window.__ondrelBridge;
    if (bridge) bridge[kind](text);
    else (window.__ondrelQueued = window.__ondrelQueued || []).push([kind, text]);
  };
  window.__ondrelSend = send;
  send('documentCreated', document.URL);
  window.addEventListener('message', function(e) {
    var d = e.data;
    if (!d || typeof d !== 'object' || d.ondrel !== token) return;
    e.stopImmediatePropagation();
    if (typeof d.frame === 'string') send('frameLoaded', d.frame);
    else if (typeof d.status === 'string') send('statusText', d.status);
    else if (d.top === true) send('documentLoaded', document.URL);
  }, true);
  // Posted behind the frames' messages that are already on their way.
  window.addEventListener('load', function() { window.postMessage({ ondrel: token, top: true }, '*'); });
  document.addEventListener('ondrel-status', function(e) { send('statusText', String(e.detail)); });
})();
)JS";

// window.status is the page's own: an assignment shows its text in the status bar.
const char kPageWorld[] = R"JS(
(function() {
  var text = '';
  try {
    Object.defineProperty(window, 'status', {
      configurable: true, enumerable: true,
      get: function() { return text; },
      set: function(value) {
        text = String(value);
        document.dispatchEvent(new CustomEvent('ondrel-status', { detail: text }));
      }
    });
  } catch (x) {}
})();
)JS";

bool sameDocument(const QString &a, const QString &b) { return a == b || QUrl(a) == QUrl(b); }

}  // namespace

DocumentCompletion::DocumentCompletion(QObject *parent) : QObject(parent), m_token(QUuid::createUuid().toString(QUuid::Id128)) {
    m_wait.setSingleShot(true);
    m_wait.setInterval(kScriptWaitMs);
    connect(&m_wait, &QTimer::timeout, this, &DocumentCompletion::finishTop);
}

QString DocumentCompletion::ProgramWorldScript() const { return QString::fromLatin1(kProgramWorld).arg(m_token); }

QString DocumentCompletion::PageWorldScript() { return QString::fromLatin1(kPageWorld); }

void DocumentCompletion::LoadStarted() {
    m_scriptRunning = false;
    m_reportedUrl.clear();
    m_waiting = false;
    m_wait.stop();
}

void DocumentCompletion::LoadFinished(const QString &url) {
    if (m_waiting) finishTop();  // a second word on the same load: the first one is given first
    m_finishedUrl = url;
    m_waiting = true;
    if (!m_reportedUrl.isEmpty() && sameDocument(m_reportedUrl, url)) {
        m_reportedUrl.clear();
        finishTop();
        return;
    }
    // A document the script does not run in (a blank page, an image) has nothing to wait for.
    if (m_scriptRunning) m_wait.start();
    else finishTop();
}

void DocumentCompletion::ScriptStarted() { m_scriptRunning = true; }

void DocumentCompletion::FrameReported(const QString &url) { Q_EMIT frameComplete(url); }

void DocumentCompletion::TopReported(const QString &url) {
    if (m_waiting && sameDocument(url, m_finishedUrl)) finishTop();
    else if (!m_waiting) m_reportedUrl = url;
}

void DocumentCompletion::finishTop() {
    if (!m_waiting) return;
    m_waiting = false;
    m_wait.stop();
    Q_EMIT topComplete(m_finishedUrl);
}

}  // namespace ondrel
