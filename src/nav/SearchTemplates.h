#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// What the program makes of a search engine's URL template besides expanding it.
namespace ondrel {

// The engine's own first page: the scheme, host and port of the template, with the path "/".
QString SearchTemplateHome(const QString &urlTemplate);

// A web form that sends the same request as the template: a GET to `action` with the search
// text in `field` and the template's other query values as hidden fields.
struct SearchForm {
    QString action;
    QString field;
    QList<QPair<QString, QString>> hidden;
};
// Nothing when the text does not go into exactly one query value of its own (a template that
// puts it into the path, for instance).
std::optional<SearchForm> SearchFormOf(const QString &urlTemplate);

}  // namespace ondrel
