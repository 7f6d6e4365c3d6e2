/*
 * Builds the blank page's HTML: a search form made by searchForm, the product link to the home
 * page and a table of the version and blocked counts, with all shown text HTML-escaped.
 */
#include "BlankPage.h"

#include "i18n/Messages.h"
#include "nav/SearchTemplates.h"
#include "nav/UrlFunctions.h"

namespace ondrel {

namespace {

// Stands for the search text in a template that no plain form can send.
const QString kTextMarker = QStringLiteral("ONDRELSEARCHTEXT");

// A script string literal of the text.
QString scriptString(const QString &text) {
    QString out = QStringLiteral("'");
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\'')) out += QLatin1Char('\\') + c;
        else if (c.unicode() < 0x20 || c == QLatin1Char('<') || c == QLatin1Char('>'))
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else out += c;
    }
    return out + QLatin1Char('\'');
}

// These are the form's opening part and its field name; BlankPageHtml gives the text input that
// name, so the submitted value carries it.
struct FormParts {
    QString start;  // the opening tag and the hidden fields
    QString field;  // the name of the text field
};

// A template a plain form can send gets a GET form; any other is expanded by a line of script.
FormParts searchForm(const QString &searchTemplate) {
    if (const auto form = SearchFormOf(searchTemplate)) {
        // The action and every hidden name and value are HTML-escaped because they sit inside
        // double-quoted attributes.
        QString start =
            QStringLiteral("<form method=\"get\" accept-charset=\"UTF-8\" action=\"%1\">").arg(form->action.toHtmlEscaped());
        for (const auto &[name, value] : form->hidden)
            start += QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">")
                         .arg(name.toHtmlEscaped(), value.toHtmlEscaped());
        return {start, form->field};
    }
    // The template is expanded with the marker as the search text. On submit, the script cuts the
    // address at each marker and joins the pieces with the encoded input, with spaces as +, and
    // return false stops the browser's own submit.
    const QString target = scriptString(ExpandURLTemplate(searchTemplate, kTextMarker));
    const QString submit = QStringLiteral("location.href=") + target + QStringLiteral(".split('") + kTextMarker +
                           QStringLiteral("').join(encodeURIComponent(this.elements.q.value).replace(/%20/g,'+'));return false");
    // The field is named q to match this.elements.q in the script; the whole script is escaped for
    // its double-quoted attribute.
    return {QStringLiteral("<form onsubmit=\"%1\">").arg(submit.toHtmlEscaped()), QStringLiteral("q")};
}

}  // namespace

QString BlankPageHtml(const QString &searchTemplate, const QString &homePage, qint64 contentBlocked, qint64 popupsBlocked) {
    const QString font = QStringLiteral("font-family:Verdana,Arial,Helvetica,sans-serif;");
    const QString label = QStringLiteral("<td style=\"font-size:7pt;%1font-weight:bold;color:#003366\">%2&nbsp;&nbsp;</td>");
    const QString value = QStringLiteral("<td style=\"font-size:7pt;%1font-weight:bold;color:black\">%2</td>");
    const auto row = [&](const QString &name, const QString &data) {
        return QStringLiteral("<tr>") + label.arg(font, name) + value.arg(font, data) + QStringLiteral("</tr>");
    };
    const FormParts form = searchForm(searchTemplate);
    // One multi-argument arg call fills %1 to %8 in a single pass, so the "%20" in the script
    // inside form.start is not read as a placeholder; the template closes the form that %1 opens.
    return QStringLiteral(
               "<table style=\"width:100%;height:100%\" cellpadding=\"8\"><tr>"
               "<td valign=\"top\" align=\"left\">%1"
               "<div style=\"font-size:7pt;font-weight:bold;color:#003366;%2\">%7</div>"
               "<input type=\"text\" name=\"%8\" id=\"q\" style=\"font-size:10pt;width:265px;border:1px solid #cccccc\">"
               "</form></td>"
               "<td valign=\"top\" align=\"right\"><a id=\"product\" href=\"%3\" style=\"font-size:16pt;font-weight:bold;"
               "color:#003366;text-decoration:none;%2\">Ondrel</a></td></tr>"
               "<tr><td></td><td valign=\"bottom\" align=\"right\"><table id=\"counters\">%4%5%6</table></td></tr></table>")
        .arg(form.start, font, homePage.toHtmlEscaped(),
             row(Msg("CKR_BlankPage_Version").toHtmlEscaped(), QStringLiteral(ONDREL_VERSION)),
             row(Msg("CKR_BlankPage_ContentBlocked").toHtmlEscaped(), QString::number(contentBlocked)),
             row(Msg("CKR_BlankPage_PopupsBlocked").toHtmlEscaped(), QString::number(popupsBlocked)),
             Msg("CKR_BlankPage_Search").toHtmlEscaped(), form.field.toHtmlEscaped());
}

}  // namespace ondrel
