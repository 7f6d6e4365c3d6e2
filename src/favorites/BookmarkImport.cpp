#include "BookmarkImport.h"

#include "favorites/MenuOrder.h"
#include "favorites/ShellFolder.h"
#include "favorites/ShellSource.h"
#include "i18n/Messages.h"
#include "platform/IniFile.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace ondrel {

bool Bookmark::operator==(const Bookmark &other) const {
    if (title != other.title || url != other.url || isFolder != other.isFolder || children.size() != other.children.size()) return false;
    for (qsizetype i = 0; i < children.size(); ++i)
        if (!(children[i] == other.children[i])) return false;
    return true;
}

}  // namespace ondrel

namespace ondrel::Bookmarks {

namespace {

constexpr qint64 kMaxFileBytes = 64 << 20;
constexpr int kMaxNesting = 512;

// ---- Netscape bookmark HTML ----

struct Token {
    enum Kind { Start, End, Text } kind = Text;
    QString name;  // lower case
    QString text;  // text, or the raw attribute part of a tag
};

QString decodeEntities(const QString &text) {
    if (!text.contains(QLatin1Char('&'))) return text;
    static const QHash<QString, QString> named = {{QStringLiteral("amp"), QStringLiteral("&")},  {QStringLiteral("lt"), QStringLiteral("<")},
                                                  {QStringLiteral("gt"), QStringLiteral(">")},   {QStringLiteral("quot"), QStringLiteral("\"")},
                                                  {QStringLiteral("apos"), QStringLiteral("'")}, {QStringLiteral("nbsp"), QStringLiteral(" ")}};
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype semi = text[i] == QLatin1Char('&') ? text.indexOf(QLatin1Char(';'), i) : -1;
        if (semi < 0 || semi - i > 10) {
            out += text[i];
            continue;
        }
        const QString entity = text.mid(i + 1, semi - i - 1);
        QString replacement;
        if (entity.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = entity.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? entity.mid(2).toUInt(&ok, 16) : entity.mid(1).toUInt(&ok);
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) replacement = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        } else {
            replacement = named.value(entity.toLower());
        }
        if (replacement.isNull()) {
            out += text[i];
            continue;
        }
        out += replacement;
        i = semi;
    }
    return out;
}

QString attribute(const QString &tagText, const QString &name) {
    // name="value", name='value' or name=value, without regard to case.
    qsizetype from = 0;
    while (true) {
        const qsizetype at = tagText.indexOf(name, from, Qt::CaseInsensitive);
        if (at < 0) return QString();
        from = at + name.size();
        if (at > 0 && !tagText[at - 1].isSpace()) continue;
        qsizetype i = from;
        while (i < tagText.size() && tagText[i].isSpace()) ++i;
        if (i >= tagText.size() || tagText[i] != QLatin1Char('=')) continue;
        ++i;
        while (i < tagText.size() && tagText[i].isSpace()) ++i;
        if (i >= tagText.size()) return QString();
        const QChar quote = tagText[i];
        if (quote == QLatin1Char('"') || quote == QLatin1Char('\'')) {
            const qsizetype end = tagText.indexOf(quote, i + 1);
            return decodeEntities(tagText.mid(i + 1, end < 0 ? -1 : end - i - 1));
        }
        qsizetype end = i;
        while (end < tagText.size() && !tagText[end].isSpace()) ++end;
        return decodeEntities(tagText.mid(i, end - i));
    }
}

QList<Token> tokenize(const QString &html) {
    QList<Token> tokens;
    qsizetype i = 0;
    while (i < html.size()) {
        const qsizetype lt = html.indexOf(QLatin1Char('<'), i);
        const qsizetype textEnd = lt < 0 ? html.size() : lt;
        if (textEnd > i) tokens.append({Token::Text, QString(), html.mid(i, textEnd - i)});
        if (lt < 0) break;
        if (html.mid(lt, 4) == QLatin1String("<!--")) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), lt + 4);
            i = end < 0 ? html.size() : end + 3;
            continue;
        }
        const qsizetype gt = html.indexOf(QLatin1Char('>'), lt + 1);
        if (gt < 0) break;
        QString inside = html.mid(lt + 1, gt - lt - 1);
        const bool end = inside.startsWith(QLatin1Char('/'));
        if (end) inside.remove(0, 1);
        qsizetype nameEnd = 0;
        while (nameEnd < inside.size() && !inside[nameEnd].isSpace() && inside[nameEnd] != QLatin1Char('/')) ++nameEnd;
        tokens.append({end ? Token::End : Token::Start, inside.left(nameEnd).toLower(), inside.mid(nameEnd)});
        i = gt + 1;
    }
    return tokens;
}

// The text up to the end tag of name, with its entities decoded and its white space made simple.
QString textUntil(const QList<Token> &tokens, qsizetype &i, const QString &name) {
    QString text;
    for (++i; i < tokens.size(); ++i) {
        if (tokens[i].kind == Token::End && tokens[i].name == name) break;
        if (tokens[i].kind == Token::Start && (tokens[i].name == QLatin1String("dt") || tokens[i].name == QLatin1String("dl"))) {
            --i;  // an unclosed title ends where the next entry starts
            break;
        }
        if (tokens[i].kind == Token::Text) text += tokens[i].text;
    }
    return decodeEntities(text).simplified();
}

// One list ("<DL>") of entries up to its end. folderDepth counts the folders around it (deeper
// ones are left out); nesting counts the lists, so that a flood of lists cannot exhaust the stack.
QList<Bookmark> parseList(const QList<Token> &tokens, qsizetype &i, int folderDepth, int nesting) {
    QList<Bookmark> list;
    std::optional<Bookmark> pendingFolder;
    for (; i < tokens.size(); ++i) {
        const Token &token = tokens[i];
        if (token.kind == Token::End && token.name == QLatin1String("dl")) return list;
        if (token.kind != Token::Start) continue;
        if (token.name == QLatin1String("a")) {
            const QString url = attribute(token.text, QStringLiteral("href")).trimmed();
            const QString title = textUntil(tokens, i, QStringLiteral("a"));
            if (!url.isEmpty() && !url.startsWith(QLatin1String("place:"), Qt::CaseInsensitive)) list.append({title, url, false, {}});
            pendingFolder.reset();
        } else if (token.name == QLatin1String("h3")) {
            pendingFolder = Bookmark{textUntil(tokens, i, QStringLiteral("h3")), QString(), true, {}};
        } else if (token.name == QLatin1String("dl") && nesting < kMaxNesting) {
            ++i;
            if (pendingFolder) {
                pendingFolder->children = parseList(tokens, i, folderDepth + 1, nesting + 1);
                if (folderDepth + 1 > kMaxDepth) pendingFolder->children.clear();
                list.append(*pendingFolder);
                pendingFolder.reset();
            } else {
                list += parseList(tokens, i, folderDepth, nesting + 1);  // a list without a heading belongs to this level
            }
        }
    }
    return list;
}

QString escapeHtml(const QString &text) { return text.toHtmlEscaped(); }

void writeLevel(QByteArray &out, const QList<Bookmark> &level, int depth) {
    const QByteArray indent(4 * depth, ' ');
    out += indent + "<DL><p>\n";
    for (const Bookmark &b : level) {
        if (b.isFolder) {
            out += indent + "    <DT><H3>" + escapeHtml(b.title).toUtf8() + "</H3>\n";
            writeLevel(out, b.children, depth + 1);
        } else {
            out += indent + "    <DT><A HREF=\"" + escapeHtml(b.url).toUtf8() + "\">" + escapeHtml(b.title).toUtf8() + "</A>\n";
        }
    }
    out += indent + "</DL><p>\n";
}

// ---- Chromium JSON ----

QList<Bookmark> chromiumChildren(const QJsonArray &children, int depth) {
    QList<Bookmark> list;
    if (depth > kMaxDepth) return list;
    for (const QJsonValue &value : children) {
        const QJsonObject node = value.toObject();
        const QString type = node.value(QStringLiteral("type")).toString();
        const QString name = node.value(QStringLiteral("name")).toString();
        if (type == QLatin1String("url")) {
            const QString url = node.value(QStringLiteral("url")).toString();
            if (!url.isEmpty()) list.append({name, url, false, {}});
        } else if (type == QLatin1String("folder")) {
            list.append({name, QString(), true, chromiumChildren(node.value(QStringLiteral("children")).toArray(), depth + 1)});
        }
    }
    return list;
}

// ---- Firefox places ----

struct PlacesRow {
    qint64 id;
    int type;
    QString title;
    QString url;
};

QString columnText(sqlite3_stmt *statement, int column) {
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text) : QString();
}

QList<Bookmark> placesChildren(const QHash<qint64, QList<PlacesRow>> &byParent, qint64 parent, int depth, QSet<qint64> &seen) {
    QList<Bookmark> list;
    if (depth > kMaxDepth) return list;
    for (const PlacesRow &row : byParent.value(parent)) {
        if (seen.contains(row.id)) continue;
        seen.insert(row.id);
        if (row.type == 1 && !row.url.isEmpty() && !row.url.startsWith(QLatin1String("place:"))) list.append({row.title, row.url, false, {}});
        else if (row.type == 2) list.append({row.title, QString(), true, placesChildren(byParent, row.id, depth + 1, seen)});
    }
    return list;
}

int countBookmarks(const QList<Bookmark> &tree) {
    int count = 0;
    for (const Bookmark &b : tree) count += b.isFolder ? countBookmarks(b.children) : 1;
    return count;
}

QString freeFolder(const QString &parent, const QString &name) {
    QString clean = Shortcut::FileNameFromTitle(name).trimmed();
    if (clean.isEmpty()) clean = QStringLiteral("untitled");
    const auto candidate = [&](const QString &number) {
        return parent + QLatin1Char('/') + Shortcut::FitFileName(clean, number) + number;
    };
    QString path = candidate(QString());
    for (int n = 1; QFileInfo::exists(path); ++n) path = candidate(QLatin1Char('(') + QString::number(n) + QLatin1Char(')'));
    return path;
}

void writeLevel(const QList<Bookmark> &level, const QString &folder, const QString &root, RegistryHive *hive, ImportResult &result,
                int depth) {
    TMenuOrderWrite order;
    int position = 0;
    for (const Bookmark &b : level) {
        QString path;
        if (b.isFolder) {
            path = freeFolder(folder, b.title);
            if (!QDir().mkpath(path)) {
                result.notWritten += countBookmarks(b.children);
                continue;
            }
            ++result.folders;
            if (depth < kMaxDepth) writeLevel(b.children, path, root, hive, result, depth + 1);
            else result.notWritten += countBookmarks(b.children);
        } else {
            path = Shortcut::Create(folder, b.title.isEmpty() ? b.url : b.title, b.url);
            if (path.isEmpty()) {
                ++result.notWritten;
                continue;
            }
            ++result.bookmarks;
        }
        const QString name = QFileInfo(path).fileName();
        order.AddItem(name, name, position++, b.isFolder);
    }
    if (hive && position > 0) {
        order.SetCompareFolder(folder);
        order.SaveOrder(*hive, MenuOrder::FavoritesMenuKey() + FolderSource(root).OrderPath(folder));
    }
}

}  // namespace

QList<Bookmark> ReadNetscapeHtml(const QByteArray &html) {
    const QList<Token> tokens = tokenize(decodeLocalText(html));
    qsizetype i = 0;
    QList<Bookmark> all;
    // Stray "</DL>" before the end give back control here; the rest of the file still counts.
    while (i < tokens.size()) {
        all += parseList(tokens, i, 0, 0);
        ++i;
    }
    return all;
}

QByteArray WriteNetscapeHtml(const QList<Bookmark> &tree) {
    QByteArray out =
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
        "<!-- This is an automatically generated file.\n"
        "     It will be read and overwritten.\n"
        "     DO NOT EDIT! -->\n"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
        "<TITLE>Bookmarks</TITLE>\n"
        "<H1>Bookmarks</H1>\n";
    writeLevel(out, tree, 0);
    return out;
}

QList<Bookmark> ReadChromiumJson(const QByteArray &json, bool *ok) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    const QJsonObject roots = document.object().value(QStringLiteral("roots")).toObject();
    if (ok) *ok = error.error == QJsonParseError::NoError && !roots.isEmpty();
    QList<Bookmark> tree;
    for (const char *root : {"bookmark_bar", "other", "synced"}) {
        const QJsonObject folder = roots.value(QLatin1String(root)).toObject();
        QList<Bookmark> children = chromiumChildren(folder.value(QStringLiteral("children")).toArray(), 1);
        if (children.isEmpty()) continue;
        QString name = folder.value(QStringLiteral("name")).toString();
        if (name.isEmpty()) name = QString::fromLatin1(root);
        tree.append({name, QString(), true, children});
    }
    return tree;
}

QList<Bookmark> ReadFirefoxPlaces(const QString &placesPath, bool *ok) {
    if (ok) *ok = false;
    QTemporaryDir copy;
    if (!copy.isValid() || !QFileInfo(placesPath).isFile()) return {};
    const QString local = copy.filePath(QStringLiteral("places.sqlite"));
    if (!QFile::copy(placesPath, local)) return {};
    QFile::copy(placesPath + QStringLiteral("-wal"), local + QStringLiteral("-wal"));  // changes not yet merged
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(local).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {};
    }
    QHash<qint64, QList<PlacesRow>> byParent;
    QHash<QString, qint64> roots;
    sqlite3_stmt *statement = nullptr;
    const char *query =
        "SELECT b.id, b.parent, b.type, b.title, p.url, b.guid FROM moz_bookmarks b "
        "LEFT JOIN moz_places p ON b.fk = p.id ORDER BY b.parent, b.position";
    bool read = false;
    if (sqlite3_prepare_v2(db, query, -1, &statement, nullptr) == SQLITE_OK) {
        int step;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            const qint64 id = sqlite3_column_int64(statement, 0);
            byParent[sqlite3_column_int64(statement, 1)].append(
                {id, sqlite3_column_int(statement, 2), columnText(statement, 3), columnText(statement, 4)});
            roots.insert(columnText(statement, 5), id);
        }
        read = step == SQLITE_DONE;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    if (!read) return {};
    if (ok) *ok = true;
    QList<Bookmark> tree;
    QSet<qint64> seen;
    const std::pair<const char *, const char *> kRoots[] = {{"menu________", "CKR_ImportFirefoxMenu"},
                                                           {"toolbar_____", "CKR_ImportFirefoxToolbar"},
                                                           {"unfiled_____", "CKR_ImportFirefoxOther"},
                                                           {"mobile______", "CKR_ImportFirefoxMobile"}};
    for (const auto &[guid, key] : kRoots) {
        if (!roots.contains(QLatin1String(guid))) continue;
        const qint64 id = roots.value(QLatin1String(guid));
        seen.insert(id);
        QList<Bookmark> children = placesChildren(byParent, id, 1, seen);
        if (!children.isEmpty()) tree.append({Msg(key), QString(), true, children});
    }
    return tree;
}

QList<BookmarkSource> FindBrowserProfiles(const QString &home) {
    QList<BookmarkSource> sources;
    for (const QString &base : {home + QStringLiteral("/.mozilla/firefox"), home + QStringLiteral("/snap/firefox/common/.mozilla/firefox")}) {
        const auto profiles = IniFile::load(base + QStringLiteral("/profiles.ini"));
        if (!profiles) continue;
        for (int n = 0; n < 100; ++n) {
            const QString section = QStringLiteral("Profile%1").arg(n);
            if (!profiles->hasSection(section)) break;
            const QString path = profiles->value(section, QStringLiteral("Path"));
            const bool relative = profiles->value(section, QStringLiteral("IsRelative"), QStringLiteral("1")) == QLatin1String("1");
            const QString places = (relative ? base + QLatin1Char('/') + path : path) + QStringLiteral("/places.sqlite");
            if (!path.isEmpty() && QFileInfo(places).isFile())
                sources.append({BookmarkSource::Firefox,
                                QStringLiteral("Firefox (%1)").arg(profiles->value(section, QStringLiteral("Name"), path)), places});
        }
    }
    const std::pair<const char *, const char *> kChromiumFamily[] = {
        {"chromium", "Chromium"}, {"google-chrome", "Google Chrome"}, {"BraveSoftware/Brave-Browser", "Brave"},
        {"microsoft-edge", "Microsoft Edge"}, {"vivaldi", "Vivaldi"}};
    for (const auto &[folder, name] : kChromiumFamily) {
        const QDir config(home + QStringLiteral("/.config/") + QLatin1String(folder));
        for (const QString &profile : config.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString file = config.filePath(profile + QStringLiteral("/Bookmarks"));
            if (QFileInfo(file).isFile())
                sources.append({BookmarkSource::Chromium, QStringLiteral("%1 (%2)").arg(QLatin1String(name), profile), file});
        }
    }
    return sources;
}

ImportResult WriteInto(const QList<Bookmark> &tree, const QString &parentFolder, const QString &name, const QString &favoritesRoot,
                       RegistryHive *hive) {
    ImportResult result;
    result.folder = freeFolder(parentFolder, name);
    if (!QDir().mkpath(result.folder)) {
        result.error = Msg("CKR_ImportFailed");
        return result;
    }
    writeLevel(tree, result.folder, favoritesRoot, hive, result, 1);
    return result;
}

ImportResult Import(const BookmarkSource &source, const QString &favoritesFolder, RegistryHive *hive) {
    bool ok = false;
    QList<Bookmark> tree;
    if (source.kind == BookmarkSource::Firefox) {
        tree = ReadFirefoxPlaces(source.path, &ok);
    } else {
        const FileContents file = ReadRegularFile(source.path, kMaxFileBytes);
        if (file.bytes) {
            if (source.kind == BookmarkSource::Chromium) tree = ReadChromiumJson(*file.bytes, &ok);
            else {
                tree = ReadNetscapeHtml(*file.bytes);
                ok = true;
            }
        }
    }
    if (!ok || countBookmarks(tree) == 0) {
        ImportResult nothing;
        nothing.error = Msg("CKR_ImportNothing").replace(QStringLiteral("%s"), source.path);
        return nothing;
    }
    ImportResult result = WriteInto(tree, favoritesFolder, Msg("CKR_ImportFolderName").replace(QStringLiteral("%s"), source.label),
                                    favoritesFolder, hive);
    // Shortcuts and folders in the root get its order too: the new folder goes last.
    return result;
}

QString ResultText(const ImportResult &result) {
    if (!result.error.isEmpty()) return result.error;
    QString text = Msg("CKR_ImportDone")
                       .replace(QStringLiteral("%1"), QString::number(result.bookmarks))
                       .replace(QStringLiteral("%2"), QFileInfo(result.folder).fileName());
    if (result.notWritten > 0)
        text += QLatin1Char(' ') + Msg("CKR_ImportNotWritten").replace(QStringLiteral("%1"), QString::number(result.notWritten));
    return text;
}

QList<Bookmark> ReadFolder(const QString &folder, const QString &favoritesRoot, const RegistryHive *hive) {
    QList<ShellEntry> entries = ListFolder(folder);
    if (hive) {
        TMenuOrderLoad load;
        if (load.LoadOrder(*hive, MenuOrder::FavoritesMenuKey() + FolderSource(favoritesRoot).OrderPath(folder))) {
            QList<OrderEntry> level;
            for (const ShellEntry &e : entries) level.append({e.fileName, e.fileName, e.isFolder});
            QList<ShellEntry> ordered;
            for (int index : ApplyOrderToTreeLevel(level, load.Items())) ordered << entries[index];
            entries = ordered;
        }
    }
    QList<Bookmark> tree;
    for (const ShellEntry &e : entries) {
        if (e.isFolder) tree.append({e.displayName, QString(), true, ReadFolder(e.path, favoritesRoot, hive)});
        else if (const QString url = Shortcut::Target(e.path); !url.isEmpty() && e.fileName.endsWith(QLatin1String(".url"), Qt::CaseInsensitive))
            tree.append({e.displayName, url, false, {}});
    }
    return tree;
}

bool ExportFolder(const QString &favoritesFolder, const RegistryHive *hive, const QString &htmlPath) {
    return WriteWholeFile(htmlPath, WriteNetscapeHtml(ReadFolder(favoritesFolder, favoritesFolder, hive)));
}

}  // namespace ondrel::Bookmarks
