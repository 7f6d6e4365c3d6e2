/*
 * Locale and language-file helpers. They find the language folder, list its files with english.ini
 * first, give each file a display name and side-panel page, and copy a file's Consts texts into
 * the message table. Locale names from the environment become numeric ids, primary language in the
 * low ten bits and sub-language above them; LocaleNameFor maps file ids back to a Qt locale name
 * for Qt's own translations, and PreselectedLanguage matches a locale id against the ids in the
 * files' Info sections.
 */
#include "Languages.h"

#include "LanguageFile.h"
#include "Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>
#include <vector>

namespace ondrel {

namespace {

const QString kBuiltInFileName = QStringLiteral("english.ini");

QString withSlash(const QString &folder) { return folder.endsWith(u'/') ? folder : folder + u'/'; }

// Windows primary language identifiers by ISO 639 code.
int primaryLanguageOf(const QString &language) {
    static const QHash<QString, int> ids = {
        {QStringLiteral("ar"), 0x01}, {QStringLiteral("bg"), 0x02}, {QStringLiteral("ca"), 0x03}, {QStringLiteral("zh"), 0x04},
        {QStringLiteral("cs"), 0x05}, {QStringLiteral("da"), 0x06}, {QStringLiteral("de"), 0x07}, {QStringLiteral("el"), 0x08},
        {QStringLiteral("en"), 0x09}, {QStringLiteral("es"), 0x0A}, {QStringLiteral("fi"), 0x0B}, {QStringLiteral("fr"), 0x0C},
        {QStringLiteral("he"), 0x0D}, {QStringLiteral("hu"), 0x0E}, {QStringLiteral("is"), 0x0F}, {QStringLiteral("it"), 0x10},
        {QStringLiteral("ja"), 0x11}, {QStringLiteral("ko"), 0x12}, {QStringLiteral("nl"), 0x13}, {QStringLiteral("nb"), 0x14},
        {QStringLiteral("nn"), 0x14}, {QStringLiteral("no"), 0x14}, {QStringLiteral("pl"), 0x15}, {QStringLiteral("pt"), 0x16},
        {QStringLiteral("ro"), 0x18}, {QStringLiteral("ru"), 0x19}, {QStringLiteral("hr"), 0x1A}, {QStringLiteral("sr"), 0x1A},
        {QStringLiteral("sk"), 0x1B}, {QStringLiteral("sq"), 0x1C}, {QStringLiteral("sv"), 0x1D}, {QStringLiteral("th"), 0x1E},
        {QStringLiteral("tr"), 0x1F}, {QStringLiteral("ur"), 0x20}, {QStringLiteral("id"), 0x21}, {QStringLiteral("uk"), 0x22},
        {QStringLiteral("be"), 0x23}, {QStringLiteral("sl"), 0x24}, {QStringLiteral("et"), 0x25}, {QStringLiteral("lv"), 0x26},
        {QStringLiteral("lt"), 0x27}, {QStringLiteral("fa"), 0x29}, {QStringLiteral("vi"), 0x2A}, {QStringLiteral("hy"), 0x2B},
        {QStringLiteral("az"), 0x2C}, {QStringLiteral("eu"), 0x2D}, {QStringLiteral("mk"), 0x2F}, {QStringLiteral("af"), 0x36},
        {QStringLiteral("ka"), 0x37}, {QStringLiteral("hi"), 0x39}, {QStringLiteral("ms"), 0x3E}, {QStringLiteral("kk"), 0x3F},
        {QStringLiteral("sw"), 0x41}, {QStringLiteral("bn"), 0x45}, {QStringLiteral("ta"), 0x49}, {QStringLiteral("gl"), 0x56},
    };
    // 0 for a language not in the table, which LocaleIdFor turns into no locale at all.
    return ids.value(language, 0);
}

// Windows sub-language identifiers by language and country; 1 (the default) for the others.
int subLanguageOf(const QString &language, const QString &country) {
    static const QHash<QString, int> ids = {
        {QStringLiteral("zh_TW"), 1},  {QStringLiteral("zh_CN"), 2},  {QStringLiteral("zh_HK"), 3},
        {QStringLiteral("zh_SG"), 4},  {QStringLiteral("zh_MO"), 5},  {QStringLiteral("de_CH"), 2},
        {QStringLiteral("de_AT"), 3},  {QStringLiteral("de_LU"), 4},  {QStringLiteral("de_LI"), 5},
        {QStringLiteral("en_GB"), 2},  {QStringLiteral("en_AU"), 3},  {QStringLiteral("en_CA"), 4},
        {QStringLiteral("en_NZ"), 5},  {QStringLiteral("en_IE"), 6},  {QStringLiteral("en_ZA"), 7},
        {QStringLiteral("en_IN"), 16}, {QStringLiteral("en_SG"), 18}, {QStringLiteral("es_ES"), 3},
        {QStringLiteral("es_MX"), 2},  {QStringLiteral("es_GT"), 4},  {QStringLiteral("es_CR"), 5},
        {QStringLiteral("es_PA"), 6},  {QStringLiteral("es_DO"), 7},  {QStringLiteral("es_VE"), 8},
        {QStringLiteral("es_CO"), 9},  {QStringLiteral("es_PE"), 10}, {QStringLiteral("es_AR"), 11},
        {QStringLiteral("es_EC"), 12}, {QStringLiteral("es_CL"), 13}, {QStringLiteral("es_UY"), 14},
        {QStringLiteral("es_PY"), 15}, {QStringLiteral("es_BO"), 16}, {QStringLiteral("es_SV"), 17},
        {QStringLiteral("es_HN"), 18}, {QStringLiteral("es_NI"), 19}, {QStringLiteral("es_PR"), 20},
        {QStringLiteral("es_US"), 21}, {QStringLiteral("fr_BE"), 2},  {QStringLiteral("fr_CA"), 3},
        {QStringLiteral("fr_CH"), 4},  {QStringLiteral("fr_LU"), 5},  {QStringLiteral("fr_MC"), 6},
        {QStringLiteral("it_CH"), 2},  {QStringLiteral("nl_BE"), 2},  {QStringLiteral("pt_BR"), 1},
        {QStringLiteral("pt_PT"), 2},  {QStringLiteral("sv_FI"), 2},  {QStringLiteral("nn_NO"), 2},
    };
    // Without a country, Spanish gives 3 and Portuguese 2; "nn" gives 2 for every country. Other
    // pairs not in the table give 1, for example "de" alone or "en_US".
    if (language == u"es" && country.isEmpty()) return 3;  // Spanish of Spain, modern sort
    if (language == u"pt" && country.isEmpty()) return 2;
    if (language == u"nn") return 2;
    return ids.value(language + u'_' + country, 1);
}

}  // namespace

QString LanguageFolder() {
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString beside = programFolder + QStringLiteral("/Languages/");
    const QString installed = QDir::cleanPath(programFolder + QStringLiteral("/../share/ondrel/Languages")) + u'/';
    // Prefers a Languages folder beside the program, then the installed share folder; when neither
    // exists, the one beside the program is created and returned. Both results end with '/'.
    if (QFileInfo(beside).isDir()) return beside;
    if (QFileInfo(installed).isDir()) return installed;
    QDir().mkpath(beside);
    return beside;
}

QStringList ListLanguageFiles(const QString &folder) {
    const QDir dir(folder);
    QStringList files;
    // Only files directly in the folder, hidden ones included, in name order; english.ini, in any
    // letter case, is moved to the front.
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden, QDir::Name)) {
        if (info.fileName().compare(kBuiltInFileName, Qt::CaseInsensitive) == 0) files.prepend(info.filePath());
        else files.append(info.filePath());
    }
    return files;
}

bool IsBuiltInLanguageFile(const QString &path) {
    // Looks only at the file name, so english.ini in any folder counts.
    return !path.isEmpty() && QFileInfo(path).fileName().compare(kBuiltInFileName, Qt::CaseInsensitive) == 0;
}

QString LanguageDisplayName(const QString &path) {
    // Reads the whole file for its Info Language value; without one, the file name minus its last
    // suffix, so "de.lang.ini" gives "de.lang".
    const QString name = LanguageFile::load(path).infoValue(QStringLiteral("Language"));
    return name.isEmpty() ? QFileInfo(path).completeBaseName() : name;
}

QString StripCaption(const QString &caption) {
    // For "&Open (&O)...": the dots go, then "(&O)" between "(&" at 6 and the first ')' at 9 is
    // cut, then every '&', leaving "Open " with its trailing blank.
    QString text = caption;
    text.remove(QStringLiteral("..."));
    const qsizetype close = text.indexOf(u')');
    const qsizetype note = text.indexOf(QLatin1String("(&"));
    if (note >= 0 && close > note) text.remove(note, close - note + 1);
    text.remove(u'&');
    return text;
}

QString SidePanelPageForLanguage(const QString &languagePath, const QString &folder, const QString &vendorPage) {
    // The page named by the language's Info SearchHtmlFile, or english.htm, looked up in folder;
    // when that file does not exist the vendor page is returned instead.
    const QString name =
        languagePath.isEmpty() ? QString() : LanguageFile::load(languagePath).infoValue(QStringLiteral("SearchHtmlFile"));
    const QString page = withSlash(folder) + (name.isEmpty() ? QStringLiteral("english.htm") : name);
    return QFileInfo(page).isFile() ? page : vendorPage;
}

void LoadMessageTexts(const LanguageFile &file, MessageTable &table) {
    static const QString consts = QStringLiteral("Consts");
    QList<QPair<QByteArray, QString>> texts;
    // Only keys the message table knows are looked for, in section Consts; a key present with an
    // empty value is still passed on.
    for (const QByteArray &key : MessageTable::builtInKeys()) {
        const QString name = QString::fromLatin1(key);
        if (file.contains(consts, name)) texts.append({key, file.value(consts, name)});
    }
    table.setTexts(texts);
}

quint32 LocaleIdFor(const QString &localeName) {
    // "de_CH.UTF-8@euro" becomes "de_CH", language "de" gives 0x07 and country "CH" gives 2, so
    // the id is 7 | 2 << 10 = 2055; "pt-BR" gives 22 | 1 << 10 = 1046.
    QString name = localeName.section(u'@', 0, 0).section(u'.', 0, 0);
    name.replace(u'-', u'_');
    const QString language = name.section(u'_', 0, 0).toLower();
    const QString country = name.section(u'_', 1, 1).toUpper();
    const int primary = primaryLanguageOf(language);
    if (primary == 0) return 0;
    return quint32(primary) | (quint32(subLanguageOf(language, country)) << 10);
}

quint32 LocaleIdFromEnvironment() {
    QString locale;
    // The first set variable of LC_ALL, LC_MESSAGES and LANG names the locale; C and POSIX count
    // as none and give 0, with LANGUAGE ignored too.
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = qEnvironmentVariable(variable);
        if (!locale.isEmpty()) break;
    }
    const bool plain = locale.isEmpty() || locale == u"C" || locale.startsWith(QLatin1String("C.")) || locale == u"POSIX";
    // A desktop's list of preferred message languages comes first, as it does for every program.
    const QString preferred = qEnvironmentVariable("LANGUAGE").section(u':', 0, 0);
    // The first entry of LANGUAGE is used only when it maps to a known language; otherwise the
    // locale itself decides.
    if (!plain && !preferred.isEmpty())
        if (const quint32 id = LocaleIdFor(preferred)) return id;
    return plain ? 0 : LocaleIdFor(locale);
}

LanguageIds LanguageIdsOf(const LanguageFile &file) {
    // -1 for an identifier missing from Info.
    return {file.infoNumber(QStringLiteral("PrimaryLanguageID")), file.infoNumber(QStringLiteral("SublanguageID"))};
}

QString LocaleNameFor(LanguageIds ids) {
    static const QStringList candidates = {
        QStringLiteral("ar"),    QStringLiteral("bg"), QStringLiteral("ca"),    QStringLiteral("zh_TW"), QStringLiteral("zh_CN"),
        QStringLiteral("zh_HK"), QStringLiteral("cs"), QStringLiteral("da"),    QStringLiteral("de"),    QStringLiteral("de_CH"),
        QStringLiteral("de_AT"), QStringLiteral("el"), QStringLiteral("en"),    QStringLiteral("en_GB"), QStringLiteral("es"),
        QStringLiteral("es_MX"), QStringLiteral("fi"), QStringLiteral("fr"),    QStringLiteral("fr_CA"), QStringLiteral("he"),
        QStringLiteral("hu"),    QStringLiteral("it"), QStringLiteral("ja"),    QStringLiteral("ko"),    QStringLiteral("nl"),
        QStringLiteral("nb"),    QStringLiteral("pl"), QStringLiteral("pt_BR"), QStringLiteral("pt_PT"), QStringLiteral("ro"),
        QStringLiteral("ru"),    QStringLiteral("hr"), QStringLiteral("sk"),    QStringLiteral("sv"),    QStringLiteral("th"),
        QStringLiteral("tr"),    QStringLiteral("uk"), QStringLiteral("sl"),    QStringLiteral("et"),    QStringLiteral("lv"),
        QStringLiteral("lt"),    QStringLiteral("fa"), QStringLiteral("vi"),
    };
    if (ids.primary <= 0) return QString();
    // A negative sub-language counts as 0, so 0x07 with -1 gives id 7, which no candidate matches
    // exactly; the first candidate of that primary language, "de", is returned.
    const quint32 id = quint32(ids.primary) | (quint32(qMax(ids.sub, 0)) << 10);
    QString primaryOnly;
    for (const QString &name : candidates) {
        const quint32 candidate = LocaleIdFor(name);
        if (candidate == id) return name;
        // Candidates are tried in list order; an exact match returns at once, and the first one
        // sharing the primary language is kept as the fallback.
        if (primaryOnly.isEmpty() && int(candidate & 0x3FF) == ids.primary) primaryOnly = name;
    }
    return primaryOnly;
}

QString ApplyQtTranslations(const LanguageFile &file) {
    // Kept across calls: the locale name last applied and the translators installed for it, owned
    // here.
    static QString current;
    static std::vector<std::unique_ptr<QTranslator>> installed;
    QString name = LocaleNameFor(LanguageIdsOf(file));
    // The same name again changes nothing.
    if (name == current) return current;
    // Removed from the application before the translators are deleted.
    for (const auto &translator : installed) QCoreApplication::removeTranslator(translator.get());
    installed.clear();
    current = name;
    // English and unmatched languages keep Qt's own texts, with no translator installed.
    if (name.isEmpty() || name.startsWith(QLatin1String("en"))) return current;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *catalog : {"qtbase", "qtwebengine"}) {
        auto translator = std::make_unique<QTranslator>();
        // A catalogue that fails to load from Qt's translations folder is dropped; the name is
        // returned whether or not any loaded.
        if (!translator->load(QLocale(name), QLatin1String(catalog), QStringLiteral("_"), folder)) continue;
        QCoreApplication::installTranslator(translator.get());
        installed.push_back(std::move(translator));
    }
    return current;
}

int PreselectedLanguage(const QList<LanguageIds> &languages, quint32 localeId) {
    int remembered = -1;
    for (int i = 0; i < languages.size(); ++i) {
        const LanguageIds &ids = languages.at(i);
        // Compares the low eight bits of the locale id with each file's primary identifier.
        if (ids.primary != int(localeId & 0xFF)) continue;
        remembered = i;
        // Walks the rows in order: each row of the same primary language is remembered, and an
        // exact primary and sub-language match stops the walk. For locale 2055 and rows with ids
        // (9, 1), (7, 1), (7, 2), row 1 is remembered and row 2 matches 7 + 1024 * 2 = 2055.
        // Without any match, row 0.
        if (localeId == quint32(ids.primary + 1024 * ids.sub)) break;
    }
    return remembered >= 0 ? remembered : 0;
}

}  // namespace ondrel
