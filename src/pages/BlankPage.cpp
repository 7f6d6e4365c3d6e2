#include "BlankPage.h"

#include "i18n/Messages.h"

namespace ondrel {

QString BlankPageHtml(const QString &searchServer, const QString &homePage, qint64 contentBlocked, qint64 popupsBlocked) {
    const QString font = QStringLiteral("font-family:Verdana,Arial,Helvetica,sans-serif;");
    const QString label = QStringLiteral("<td style=\"font-size:7pt;%1font-weight:bold;color:#003366\">%2&nbsp;&nbsp;</td>");
    const QString value = QStringLiteral("<td style=\"font-size:7pt;%1font-weight:bold;color:black\">%2</td>");
    const auto row = [&](const QString &name, const QString &data) {
        return QStringLiteral("<tr>") + label.arg(font, name) + value.arg(font, data) + QStringLiteral("</tr>");
    };
    return QStringLiteral(
               "<table style=\"width:100%;height:100%\" cellpadding=\"8\"><tr>"
               "<td valign=\"top\" align=\"left\"><form method=\"get\" action=\"%1/search.php\">"
               "<div style=\"font-size:7pt;font-weight:bold;color:#003366;%2\">%7</div>"
               "<input type=\"text\" name=\"q\" style=\"font-size:10pt;width:265px;border:1px solid #cccccc\">"
               "<input type=\"hidden\" name=\"src\" value=\"BlankPage\"></form></td>"
               "<td valign=\"top\" align=\"right\"><a id=\"product\" href=\"%3\" style=\"font-size:16pt;font-weight:bold;"
               "color:#003366;text-decoration:none;%2\">Ondrel</a></td></tr>"
               "<tr><td></td><td valign=\"bottom\" align=\"right\"><table id=\"counters\">%4%5%6</table></td></tr></table>")
        .arg(searchServer.toHtmlEscaped(), font, homePage.toHtmlEscaped(),
             row(Msg("CKR_BlankPage_Version").toHtmlEscaped(), QStringLiteral(ONDREL_VERSION)),
             row(Msg("CKR_BlankPage_ContentBlocked").toHtmlEscaped(), QString::number(contentBlocked)),
             row(Msg("CKR_BlankPage_PopupsBlocked").toHtmlEscaped(), QString::number(popupsBlocked)),
             Msg("CKR_BlankPage_Search").toHtmlEscaped());
}

}  // namespace ondrel
