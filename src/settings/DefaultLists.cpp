/*
 * Builds the built-in default lists: general content-filter wildcard patterns, a second pattern
 * set, and translation menu entries made from two static tables of language pairs under two URL
 * templates. Each call builds and returns a new list. isChinesePrc tests a locale for the case
 * that the header names for the second pattern set.
 */
#include "DefaultLists.h"

namespace ondrel::DefaultLists {

QStringList filterPatterns() {
    return {
        // Exceptions: paths that the "ad" patterns below would catch by mistake.
        QStringLiteral("$*/admin/*"),
        QStringLiteral("$*/admin*.js"),
        QStringLiteral("$*/adobe*"),
        QStringLiteral("$*/address*"),
        QStringLiteral("$*/advanced*"),
        QStringLiteral("$*/adaptive*"),
        QStringLiteral("$*/add*.js"),
        QStringLiteral("$*/adjust*.js"),
        // Advertising paths.
        QStringLiteral("*/ad/*"),
        QStringLiteral("*/ads/*"),
        QStringLiteral("*/adv/*"),
        QStringLiteral("*/advs/*"),
        QStringLiteral("*/ad*.js"),
        QStringLiteral("*/ad_img/*"),
        QStringLiteral("*/adimages*"),
        QStringLiteral("*/advertise/*"),
        QStringLiteral("*/advertising/*"),
        QStringLiteral("*/advertisement/*"),
        QStringLiteral("*/adbanner/*"),
        QStringLiteral("*/bannerads/*"),
        QStringLiteral("*/adjs/*.js"),
        QStringLiteral("*/adserver/*"),
        QStringLiteral("*/adclick*"),
        QStringLiteral("*/adframe*"),
        QStringLiteral("*/popunder*"),
        QStringLiteral("*/banners/*"),
        // Advertising networks.
        QStringLiteral("*doubleclick.net/*"),
        QStringLiteral("*googlesyndication.com/*"),
        QStringLiteral("*googleadservices.com/*"),
        QStringLiteral("*.adnxs.com/*"),
        QStringLiteral("*.advertising.com/*"),
        QStringLiteral("*.adform.net/*"),
        QStringLiteral("*.criteo.com/*"),
        QStringLiteral("*.taboola.com/*"),
        QStringLiteral("*.outbrain.com/*"),
        QStringLiteral("*.pubmatic.com/*"),
        QStringLiteral("*.rubiconproject.com/*"),
        QStringLiteral("*.openx.net/*"),
        QStringLiteral("*.adsrvr.org/*"),
        QStringLiteral("*.casalemedia.com/*"),
        QStringLiteral("*.moatads.com/*"),
        QStringLiteral("*.amazon-adsystem.com/*"),
        QStringLiteral("*.zedo.com/*"),
        QStringLiteral("*.revcontent.com/*"),
    };
}

QStringList chineseFilterPatterns() {
    return {
        QStringLiteral("*.allyes.com/*"),
        QStringLiteral("*.adsame.com/*"),
        QStringLiteral("*cpro.baidu.com/*"),
        QStringLiteral("*pos.baidu.com/*"),
        QStringLiteral("*cbjs.baidu.com/*"),
        QStringLiteral("*.tanx.com/*"),
        QStringLiteral("*.alimama.cn/*"),
        QStringLiteral("*.mmstat.com/*"),
        QStringLiteral("*.miaozhen.com/*"),
        QStringLiteral("*.admaster.com.cn/*"),
        QStringLiteral("*.ipinyou.com/*"),
        QStringLiteral("*.mediav.com/*"),
        QStringLiteral("*.cnzz.com/*"),
        QStringLiteral("*.51.la/*"),
        QStringLiteral("*.adchina.com/*"),
        QStringLiteral("*.adpush.cn/*"),
        QStringLiteral("*.acs86.com/*"),
        QStringLiteral("*.irs01.com/*"),
        QStringLiteral("*.gridsumdissector.com/*"),
        QStringLiteral("*.wrating.com/*"),
        QStringLiteral("*.l.qq.com/*"),
        QStringLiteral("*.gdt.qq.com/*"),
        QStringLiteral("*.1rtb.com/*"),
        QStringLiteral("*dup.baidustatic.com/*"),
        QStringLiteral("*d1.sina.com.cn/*"),
        QStringLiteral("*beacon.sina.com.cn/*"),
        QStringLiteral("*/guanggao/*"),
        QStringLiteral("*/gg/*.js"),
        QStringLiteral("*/adsense/*"),
    };
}

// True only for the Chinese language together with the China territory. For example, zh_CN passes,
// while zh_TW and en_CN do not.
bool isChinesePrc(const QLocale &locale) { return locale.language() == QLocale::Chinese && locale.territory() == QLocale::China; }

QList<NamedText> translationEntries() {
    // One table row: the menu caption and the two language codes, which are inserted into the URL
    // exactly as written.
    struct Direction {
        const char *caption;
        const char *from;
        const char *to;
    };
    // Pairs for the first URL template, which joins from and to with %7C. The rows keep this order
    // in the result.
    static const Direction first[] = {
        {"Arabic to English", "ar", "en"},
        {"Korean to English", "ko", "en"},
        {"German to French", "de", "fr"},
        {"German to English", "de", "en"},
        {"Russian to English", "ru", "en"},
        {"French to German", "fr", "de"},
        {"French to English", "fr", "en"},
        {"Dutch to English", "nl", "en"},
        {"Portuguese to English", "pt", "en"},
        {"Japanese to English", "ja", "en"},
        {"Spanish to English", "es", "en"},
        {"Greek to English", "el", "en"},
        {"Italian to English", "it", "en"},
        {"English to Arabic", "en", "ar"},
        {"English to Korean", "en", "ko"},
        {"English to German", "en", "de"},
        {"English to Russian", "en", "ru"},
        {"English to French", "en", "fr"},
        {"English to Dutch", "en", "nl"},
        {"English to Portuguese", "en", "pt"},
        {"English to Japanese", "en", "ja"},
        {"English to Spanish", "en", "es"},
        {"English to Greek", "en", "el"},
        {"English to Italian", "en", "it"},
        {"English to Chinese-simp", "en", "zh-CN"},
        {"English to Chinese-trad", "en", "zh-TW"},
        {"Chinese-simp to Chinese-trad", "zh-CN", "zh-TW"},
        {"Chinese-trad to Chinese-simp", "zh-TW", "zh-CN"},
        {"Chinese-simp to English", "zh", "en"},
    };
    // Pairs for the second URL template, which joins from and to with an underscore.
    static const Direction second[] = {
        {"Dutch to French", "nl", "fr"},      {"Greek to French", "el", "fr"},         {"Italian to French", "it", "fr"},
        {"Portuguese to French", "pt", "fr"}, {"Spanish to French", "es", "fr"},       {"French to Greek", "fr", "el"},
        {"French to Italian", "fr", "it"},    {"French to Portuguese", "fr", "pt"},    {"French to Dutch", "fr", "nl"},
        {"French to Spanish", "fr", "es"},    {"Chinese-trad to English", "zt", "en"},
    };
    QList<NamedText> entries;
    // Each caption is read as Latin-1. The [%UTF8URL%] placeholder stays in the URL as literal
    // text, and nothing here replaces it.
    for (const Direction &d : first)
        entries.append({QString::fromLatin1(d.caption),
                        QStringLiteral("https://translate.google.com/translate?u=[%UTF8URL%]&langpair=") + QLatin1String(d.from) +
                            QStringLiteral("%7C") + QLatin1String(d.to) + QStringLiteral("&ie=UTF8")});
    // An entry with "-" in both fields separates the two groups, which gives 29 + 1 + 11 = 41
    // entries.
    entries.append({QStringLiteral("-"), QStringLiteral("-")});
    for (const Direction &d : second)
        entries.append(
            {QString::fromLatin1(d.caption), QStringLiteral("https://babelfish.altavista.com/babelfish/trurl_pagecontent?lp=") +
                                                 QLatin1String(d.from) + QLatin1Char('_') + QLatin1String(d.to) +
                                                 QStringLiteral("&trurl=[%EncodeURL%]")});
    return entries;
}

}  // namespace ondrel::DefaultLists
