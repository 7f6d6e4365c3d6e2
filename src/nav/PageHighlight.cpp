/*
 * Runs scripts in the page's isolated script world to highlight search words, take the highlights
 * out again, and select the next occurrence of one word. Each script is a function expression
 * prefixed with shared helpers that collect reachable frame documents and visible text nodes, then
 * called with JSON-encoded arguments. The page record's highlightedNow flag and searchWords tie
 * HighlightWords and RemoveHighlights together, so marks are only removed from a page believed to
 * hold them. One program-wide flag remembers whether the last find selected a match, so the next
 * find resumes after the selection.
 */
#include "PageHighlight.h"

#include "host/ZTWebBrowser.h"
#include "nav/SearchWords.h"
#include "pages/PageArea.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace ondrel {

namespace {

// The program-wide memory of a last match (its place is the document's selection).
bool g_lastMatch = false;

// The highlight script picks a colour by word index modulo ten, so the eleventh word takes the
// first colour again.
const char *const kColours[] = {"chartreuse",   "sandybrown", "yellow",      "tomato",     "cornflowerblue",
                                "mediumpurple", "lightpink",  "deepskyblue", "chartreuse", "violet"};

// The page's document and the documents of its frames that the program may reach.
const char *const kDocuments = R"(
function ondrelDocuments(doc, out) {
  out.push(doc);
  for (const frame of doc.querySelectorAll('iframe, frame')) {
    try { if (frame.contentDocument) ondrelDocuments(frame.contentDocument, out); } catch (e) {}
  }
  return out;
}
function ondrelTextNodes(doc) {
  const skip = /^(SCRIPT|STYLE|NOSCRIPT|TEXTAREA|TITLE)$/;
  const walker = doc.createTreeWalker(doc.body, NodeFilter.SHOW_TEXT, {
    acceptNode: n => (n.parentNode && skip.test(n.parentNode.nodeName)) ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT });
  const nodes = [];
  while (walker.nextNode()) nodes.push(walker.currentNode);
  return nodes;
}
)";

// For each word and each text node, the match is split out, wrapped in a copy of the mark element,
// and the search carries on in the text after it; the matching ignores case.
const char *const kHighlight = R"(
(function (words, colours, id) {
  let found = false;
  for (const doc of ondrelDocuments(document, [])) {
    if (!doc.body) continue;
    words.forEach((word, n) => {
      const template = doc.createElement('template');
      template.innerHTML = '<FONT + id="' + id + '" color=black style="BACKGROUND-COLOR: ' + colours[n % 10] + '"></FONT>';
      const mark = template.content.firstChild;
      const wanted = word.toLowerCase();
      for (let node of ondrelTextNodes(doc)) {
        for (let at = node.data.toLowerCase().indexOf(wanted); at >= 0; at = node.data.toLowerCase().indexOf(wanted)) {
          const match = node.splitText(at);
          node = match.splitText(word.length);
          const font = doc.importNode(mark, false);
          match.parentNode.replaceChild(font, match);
          font.appendChild(match);
          found = true;
        }
      }
    });
  }
  return found;
})
)";

// Marks are unwrapped in reverse document order, so a mark nested inside an earlier one is undone
// first; normalize() joins the split text nodes again.
const char *const kRemove = R"(
(function (id) {
  for (const doc of ondrelDocuments(document, [])) {
    const marks = Array.from(doc.getElementsByTagName('font')).filter(f => f.id === id).reverse();
    for (const font of marks) {
      const parent = font.parentNode;
      if (!parent) continue;
      while (font.firstChild) parent.insertBefore(font.firstChild, font);
      parent.removeChild(font);
      parent.normalize();
    }
  }
  return true;
})
)";

// Joins all text nodes into one string with each node's start offset, finds the lowercase word,
// and maps the match back to nodes for a selection range. Example for locate: starts [0, 5, 12]
// and offset 7 give lo 1 after two steps, that is node 1 at offset 2. With resume, the search
// starts one character after the current selection's start; a selection outside the text nodes
// starts at the end, so the search wraps to 0 and answers 'wrapped' or 'wrappedNone'.
const char *const kFind = R"(
(function (word, resume) {
  if (!document.body || !word) return 'none';
  const nodes = ondrelTextNodes(document);
  const starts = [];
  let text = '';
  for (const n of nodes) { starts.push(text.length); text += n.data; }
  const lower = text.toLowerCase(), wanted = word.toLowerCase();
  const locate = offset => {
    let lo = 0, hi = starts.length - 1;
    while (lo < hi) { const mid = (lo + hi + 1) >> 1; if (starts[mid] <= offset) lo = mid; else hi = mid - 1; }
    return [nodes[lo], offset - starts[lo]];
  };
  const search = from => {
    const at = lower.indexOf(wanted, from);
    if (at < 0) return false;
    const [startNode, startOffset] = locate(at);
    const [endNode, endOffset] = locate(at + wanted.length - 1);
    const range = document.createRange();
    range.setStart(startNode, startOffset);
    range.setEnd(endNode, endOffset + 1);
    const selection = getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
    if (startNode.parentElement) startNode.parentElement.scrollIntoView(true);
    return true;
  };
  let from = 0;
  if (resume) {
    const selection = getSelection();
    const index = selection.rangeCount ? nodes.indexOf(selection.getRangeAt(0).startContainer) : -1;
    from = index < 0 ? text.length : starts[index] + selection.getRangeAt(0).startOffset + 1;
  }
  if (search(from)) return 'found';
  if (!resume) return 'none';
  return search(0) ? 'wrapped' : 'wrappedNone';
})
)";

// JSON-encodes a one-element array and strips the brackets, giving a quoted and escaped script
// string; for example a"b becomes "a\"b".
QString jsString(const QString &text) {
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// The helpers are prepended to every script, and the function expression is invoked at once with
// the arguments.
QString call(const char *function, const QString &arguments) {
    return QLatin1String(kDocuments) + QLatin1String(function) + QLatin1Char('(') + arguments + QStringLiteral(")");
}

}  // namespace

void HighlightWords(PageArea &pages, TkrWebBrowser *browser, const QString &text, std::function<void(bool)> done) {
    TPageRec *rec = pages.model().recordOf(browser);
    const QStringList words = SplitSearchWords(text);
    // Nothing to mark: the callback still runs with false, so callers always get an answer.
    if (!rec || !browser->Engine() || words.isEmpty()) {
        if (done) done(false);
        return;
    }
    // Different words replace the old marks rather than adding to them; the same text is marked
    // again on top.
    if (rec->highlightedNow && text != rec->searchWords) RemoveHighlights(pages, browser);
    // The flag stays false until the script answers, and then holds whether any word was found.
    rec->highlightedNow = false;
    rec->searchWords = text;
    QJsonArray wordList, colours;
    for (const QString &word : words) wordList.append(word);
    for (const char *colour : kColours) colours.append(QLatin1String(colour));
    const QString arguments = QString::fromUtf8(QJsonDocument(wordList).toJson(QJsonDocument::Compact)) + QLatin1Char(',') +
                              QString::fromUtf8(QJsonDocument(colours).toJson(QJsonDocument::Compact)) + QLatin1Char(',') +
                              jsString(QLatin1String(kHighlightId));
    // The page may close before the script answers; the QPointer and the second record lookup keep
    // the answer from touching a gone page.
    QPointer<TkrWebBrowser> alive(browser);
    browser->Engine()->RunIsolatedScript(call(kHighlight, arguments), [&pages, alive, done](const QVariant &result) {
        const bool found = result.toBool();
        if (alive)
            if (TPageRec *r = pages.model().recordOf(alive)) r->highlightedNow = found;
        if (done) done(found);
    });
}

void RemoveHighlights(PageArea &pages, TkrWebBrowser *browser) {
    TPageRec *rec = pages.model().recordOf(browser);
    // Only a page believed to hold marks runs the removal script; its words are forgotten so the
    // next highlight starts fresh.
    if (!rec || !rec->highlightedNow || !browser->Engine()) return;
    rec->highlightedNow = false;
    rec->searchWords.clear();
    browser->Engine()->RunIsolatedScript(call(kRemove, jsString(QLatin1String(kHighlightId))));
}

void FindNextWord(TkrWebBrowser *browser, const QString &word, std::function<void(FindResult)> done) {
    if (!browser || !browser->Engine() || word.isEmpty()) {
        if (done) done(FindResult::NotFound);
        return;
    }
    // Resume is passed only when the last find selected a match, so the first search after
    // ForgetLastMatch starts at the top.
    const QString arguments = jsString(word) + (g_lastMatch ? QStringLiteral(",true") : QStringLiteral(",false"));
    const bool resumed = g_lastMatch;
    browser->Engine()->RunIsolatedScript(call(kFind, arguments), [done, resumed](const QVariant &result) {
        const QString answer = result.toString();
        // Only 'found' and 'wrapped' leave a selection to resume from. 'found' gives Found, a
        // resumed search that did not answer 'none' gives Wrapped, and anything else gives
        // NotFound.
        g_lastMatch = answer == QLatin1String("found") || answer == QLatin1String("wrapped");
        const FindResult r = answer == QLatin1String("found")             ? FindResult::Found
                             : resumed && answer != QLatin1String("none") ? FindResult::Wrapped
                                                                          : FindResult::NotFound;
        if (done) done(r);
    });
}

void ForgetLastMatch() { g_lastMatch = false; }

}  // namespace ondrel
