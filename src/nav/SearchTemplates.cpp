/*
 * Derives two things from a search engine's URL template: the engine's home address, and a GET
 * form that sends the same request. SearchTemplateHome expands the template with empty text and
 * keeps only scheme, host and port. SearchFormOf accepts a template only when the search text
 * fills exactly one query value. That value is found by a placeholder, or by a trailing "=" when
 * there is no placeholder. The other pairs become decoded hidden fields, and a placeholder left
 * anywhere else rejects the template.
 */
#include "SearchTemplates.h"

#include "UrlFunctions.h"

#include <QStringList>
#include <QUrl>

namespace ondrel {

namespace {

// The placeholders that stand for the search text itself.
bool isTextPlaceholder(QStringView value) {
    // The whole value must be one of these names, in any case. "q=[%URL%]" takes the text, but
    // "q=x[%URL%]" does not, and holdsPlaceholder then rejects it below.
    for (QStringView name : {u"[%URL%]", u"[%UTF8URL%]", u"[%EncodeURL%]", u"[%UTF8%]", u"%s"})
        if (value.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A looser test than isTextPlaceholder: any "[%" or "%s" anywhere, in either case. It catches
// templates that put the text into the path or inside a longer value.
bool holdsPlaceholder(QStringView text) {
    return text.contains(u"[%", Qt::CaseInsensitive) || text.contains(u"%s", Qt::CaseInsensitive);
}

}  // namespace

QString SearchTemplateHome(const QString &urlTemplate) {
    const QString expanded = ExpandURLTemplate(urlTemplate.trimmed(), QString());
    const QUrl url(expanded);
    // Text that QUrl cannot read as a scheme plus a host, such as a bare word, comes back expanded
    // but otherwise unchanged.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return expanded;
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString() +
           QLatin1Char('/');
}

std::optional<SearchForm> SearchFormOf(const QString &urlTemplate) {
    QString text = urlTemplate.trimmed();
    // The fragment is cut first, so that a "#..." after the query is not read as part of the last
    // value.
    if (const qsizetype hash = text.indexOf(QLatin1Char('#')); hash >= 0) text.truncate(hash);
    const qsizetype question = text.indexOf(QLatin1Char('?'));
    // No "?" at all, or a "?" at the very start (no action), gives no form.
    if (question <= 0) return std::nullopt;
    SearchForm form;
    form.action = text.left(question);
    // A placeholder before the "?" means the text goes into the path, which a form field cannot
    // reproduce.
    if (holdsPlaceholder(form.action) || !IsHttpURL(form.action)) return std::nullopt;
    const QStringList pairs = text.mid(question + 1).split(QLatin1Char('&'));
    // Without a placeholder the text is appended: the last value, left empty, takes it.
    const bool appended = !holdsPlaceholder(text) && text.endsWith(QLatin1Char('='));
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const qsizetype equals = pairs[i].indexOf(QLatin1Char('='));
        const QString key = URLDecode(equals < 0 ? pairs[i] : pairs[i].left(equals));
        const QString value = equals < 0 ? QString() : pairs[i].mid(equals + 1);
        const bool takesText = appended ? i == pairs.size() - 1 : isTextPlaceholder(value);
        if (takesText) {
            // A second text field, or one with no name, would be ambiguous, so the template is
            // refused.
            if (!form.field.isEmpty() || key.isEmpty()) return std::nullopt;
            form.field = key;
        } else if (holdsPlaceholder(value) || holdsPlaceholder(key)) {
            return std::nullopt;
        } else if (!key.isEmpty()) {
            form.hidden.append({key, URLDecode(value)});
        }
    }
    if (form.field.isEmpty()) return std::nullopt;
    return form;
}

}  // namespace ondrel
