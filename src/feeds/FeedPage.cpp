// The page of a feed: a channel header and one box per item. Text values are escaped, markup
// values are cut down to formatting, and addresses keep only the schemes of ordinary pages.

#include "FeedSanitizer.h"
#include "RssParser.h"
#include "i18n/Messages.h"

namespace ondrel {

namespace {

// kCrLf and kTab only lay out the generated source; kFont is shared by the body and each item's
// inner table so all text uses one style.
const QString kCrLf = QStringLiteral("\r\n");
const QString kTab = QStringLiteral("\t");
const QString kFont = QStringLiteral("font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 12.5px; line-height:150%;");

// Every value gets one of two treatments. text escapes all markup characters. link returns an
// escaped address, or an empty string when the address is blank or its scheme is not allowed for
// links.
QString text(const QString &value) { return EscapeFeedText(value); }
QString link(const QString &value) { return SafeFeedUrl(value, FeedUrlUse::Link); }

// The whole image, link included, is left out when its address is empty or fails the image check
// (http and https only).
QString channelImage(const TRSSHeadImg &image) {
    const QString url = SafeFeedUrl(image.url, FeedUrlUse::Image);
    if (url.isEmpty()) return {};
    QString img = QStringLiteral("<img src=\"") + url + QStringLiteral("\" ");
    // Width, height and alt are escaped text, so a quote in a value becomes &quot; and stays
    // inside its attribute.
    if (!image.width.isEmpty()) img += QStringLiteral("width=\"") + text(image.width) + QStringLiteral("\" ");
    if (!image.height.isEmpty()) img += QStringLiteral("height=\"") + text(image.height) + QStringLiteral("\" ");
    img += QStringLiteral("alt=\"") + text(image.title) + QStringLiteral("\" border=\"0\">");
    const QString target = link(image.link);
    // The image is wrapped in a link only when the image's own link passes the link check;
    // otherwise the bare image stays.
    if (!target.isEmpty()) img = QStringLiteral("<a href=\"") + target + QStringLiteral("\">") + img + QStringLiteral("</a>");
    return img + QStringLiteral("<p></p>");
}

QString channelHeader(const TRSSHead &head) {
    QString out = channelImage(head.image);
    const QString channelLink = link(head.link);
    out += QStringLiteral("<B><Font size=\"4\">");
    // The title is linked only when the channel address passes; the anchor is opened and closed
    // under the same test.
    if (!channelLink.isEmpty()) out += QStringLiteral("<A href=\"") + channelLink + QStringLiteral("\" target=\"_blank\">");
    out += text(head.title);
    if (!channelLink.isEmpty()) out += QStringLiteral("</A>");
    out += QStringLiteral("</B></Font><br><br>");
    // The description is markup cut down by SanitizeFeedHtml rather than escaped text, so its
    // formatting survives; a description that sanitizes to nothing adds no breaks.
    const QString description = SanitizeFeedHtml(head.description);
    if (!description.isEmpty()) out += description + QStringLiteral("<br><br>");
    out += QStringLiteral("<hr>");
    const QString docs = link(head.docs);
    if (!docs.isEmpty()) out += QStringLiteral("<A href=\"") + docs + QStringLiteral("\" target=\"_blank\">[Docs]</A><br>");
    const std::pair<const char *, const QString *> labelled[] = {{"<B>Managing Editor:</B> ", &head.managingEditor},
                                                                 {"<B>Webmaster:</B> ", &head.webMaster},
                                                                 {"<B>Published Date:</B> ", &head.pubDate},
                                                                 {"<B>Last Build Date:</B> ", &head.lastBuildDate},
                                                                 {"", &head.copyright}};
    for (const auto &[label, value] : labelled)
        if (!value->isEmpty()) out += QLatin1String(label) + text(*value) + QStringLiteral("<br>");
    return out + QStringLiteral("<BR>");
}

QString itemHead(const TRSSFeedItem &item, const FeedPageTexts &texts) {
    const QString itemLink = link(item.link);
    QString out = QStringLiteral("<B>");
    if (!itemLink.isEmpty()) out += QStringLiteral("<A href=\"") + itemLink + QStringLiteral("\" target=\"_blank\">");
    out += text(item.title);
    if (!itemLink.isEmpty()) out += QStringLiteral("</A> ");
    out += QStringLiteral("</B>");
    // The date and author labels come from texts and are escaped like the values.
    if (!item.date.isEmpty())
        out += QStringLiteral("<BR><B>") + text(texts.date) + QStringLiteral(": </B>") + text(item.date) + QLatin1Char(' ');
    if (!item.author.isEmpty())
        out += QStringLiteral("<BR><B>") + text(texts.creator) + QStringLiteral(": </B>") + text(item.author) + QLatin1Char(' ');
    return out;
}

QString itemBody(const TRSSFeedItem &item, const FeedPageTexts &texts) {
    // The parts are appended in order, each after a rule: description, content, comments link,
    // subject, category. An item with only a category gives <BR><hr><b>Category: </b>x<BR><BR>,
    // and an item with none of them gives just <BR>.
    QString body = SanitizeFeedHtml(item.description);
    const QString content = SanitizeFeedHtml(item.content);
    if (!content.isEmpty()) body += QStringLiteral("<hr>") + content;
    const QString comments = link(item.comments);
    if (!comments.isEmpty())
        body += QStringLiteral("<hr><A href=\"") + comments + QStringLiteral("\" target=\"_blank\">") + text(texts.comments) +
                QStringLiteral("</A>");
    if (!item.subject.isEmpty()) body += QStringLiteral("<hr><b>Subject: </b>") + text(item.subject);
    if (!item.category.isEmpty()) body += QStringLiteral("<hr><b>Category: </b>") + text(item.category);
    return body.isEmpty() ? QStringLiteral("<BR>") : QStringLiteral("<BR>") + body + QStringLiteral("<BR><BR>");
}

void appendItem(QString &out, const TRSSFeedItem &item, const FeedPageTexts &texts) {
    // Each item becomes one row of the outer table, spanning its columns, holding an inner table
    // with a head row and a body row.
    out += QStringLiteral("<tr>") + kCrLf;
    out += kTab + QStringLiteral("<td width=\"100%\"  colspan=\"4\" bgcolor=\"#FFFFFF\">") + kCrLf;
    out += kTab + kTab + QStringLiteral("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"4\" style=\"") +
           kFont + QStringLiteral("\">") + kCrLf;
    out += kTab + kTab + QStringLiteral("<tr height=24>") + kCrLf;
    out +=
        kTab + kTab + kTab + QStringLiteral("<td bgcolor=\"FFF3C6\">") + itemHead(item, texts) + QStringLiteral("</td>") + kCrLf;
    out += kTab + kTab + QStringLiteral("</tr>") + kCrLf + kTab + kTab + QStringLiteral("<tr>") + kCrLf;
    out += kTab + kTab + kTab + QStringLiteral("<td>") + itemBody(item, texts) + QStringLiteral("</td>") + kCrLf;
    out += kTab + kTab + QStringLiteral("</tr>") + kCrLf + kTab + kTab + QStringLiteral("</table>") + kCrLf + kTab +
           QStringLiteral("</td>") + kCrLf + QStringLiteral("</tr>") + kCrLf;
}

}  // namespace

// Reads the three labels from the message catalog on each call; the three-argument overload takes
// labels from the caller instead.
FeedPageTexts FeedPageTexts::Current() { return {Msg("CKR_RSS_Date"), Msg("CKR_RSS_Creator"), Msg("CKR_RSS_Comments")}; }

QString MakeFeedPage(const TRSSHead &head, const QList<TRSSFeedItem> &items) {
    return MakeFeedPage(head, items, FeedPageTexts::Current());
}

QString MakeFeedPage(const TRSSHead &head, const QList<TRSSFeedItem> &items, const FeedPageTexts &texts) {
    QString out;
    out += QStringLiteral("<HTML>") + kCrLf + QStringLiteral("<HEAD>") + kCrLf;
    // No content-type element: the page reaches the engine as decoded text, never as bytes.
    out += QStringLiteral("<title>") + text(head.title) + QStringLiteral("</title>") + kCrLf + QStringLiteral("</HEAD>") + kCrLf;
    out += QStringLiteral("<body style=\"") + kFont + QStringLiteral("\">") + kCrLf;
    out += QStringLiteral("<BR><table align=center width=890 bgcolor=#FFCF63 cellpadding=0 cellspacing=\"1\">") + kCrLf;
    // The channel header comes first, then one row per item in list order; an empty list gives a
    // page with the header alone.
    out += channelHeader(head);
    for (const TRSSFeedItem &item : items) appendItem(out, item, texts);
    out += QStringLiteral("</table>") + kCrLf + QStringLiteral("</body>") + kCrLf;
    return out;
}

}  // namespace ondrel
