#pragma once

#include <QString>

namespace ondrel {

// Feed values end up inside a generated page. Plain-text values are escaped; markup is cut down
// to what formats text (paragraphs, links, images, lists, tables, emphasis) and cannot run or
// load active content; addresses keep only the schemes that open ordinary pages.

// The text with what no page should receive taken out: control characters other than tab and
// line breaks are dropped, unpaired surrogates and non-characters become U+FFFD.
QString CleanFeedText(QStringView text);

// Escapes a plain-text value for element text and double-quoted attribute values.
QString EscapeFeedText(const QString &text);

// The markup of a feed value with everything active removed: script, style, frames, objects,
// forms and meta elements (with their content where it is not text), event handlers and other
// unknown attributes, and addresses other than web, mail and news ones. Every kept element is
// closed, so the value cannot break the page around it.
QString SanitizeFeedHtml(const QString &html);

enum class FeedUrlUse { Link, Image };
// The address as it may appear in the page (already escaped for a double-quoted attribute), or
// an empty text when it is unsafe for that use (javascript:, data:, vbscript:, file: ...).
QString SafeFeedUrl(const QString &url, FeedUrlUse use = FeedUrlUse::Link);

// The text a markup value shows: tags dropped, character references decoded.
QString FeedHtmlToText(const QString &html);

// Decodes HTML character references (numeric and the common named ones).
QString DecodeHtmlEntities(QStringView text);

}  // namespace ondrel
