#pragma once

#include <QString>

#include <functional>

namespace ondrel {

class PageArea;
class TkrWebBrowser;

// The marker identifier of the highlight markup.
inline constexpr const char *kHighlightId = "{BAC8EC78-FFEF-4C82-9EA7-89D9047D2366}";

// Marks every occurrence of each word of `text` in the page's document and its frames (those
// the program may reach), the n-th word in the n-th of ten colours; the answer (any word found)
// becomes the page's highlighted-now flag. Runs in the program's own script world.
void HighlightWords(PageArea &pages, TkrWebBrowser *browser, const QString &text, std::function<void(bool)> done = {});
// Takes the marks out again, restoring the page's text and markup.
void RemoveHighlights(PageArea &pages, TkrWebBrowser *browser);

enum class FindResult { Found, Wrapped, NotFound };
// Selects the next occurrence of the word in the page's top document after the last match
// (one for the whole program) and scrolls it to the top; wraps to the start once at the end.
void FindNextWord(TkrWebBrowser *browser, const QString &word, std::function<void(FindResult)> done);
// Forgets the last match (the next search starts at the beginning).
void ForgetLastMatch();

}  // namespace ondrel
