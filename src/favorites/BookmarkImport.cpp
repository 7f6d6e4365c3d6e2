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
#include <QDeadlineTimer>
#include <QLocale>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <optional>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ondrel {

bool Bookmark::operator==(const Bookmark &other) const {
    if (title != other.title || url != other.url || isFolder != other.isFolder || children.size() != other.children.size())
        return false;
    for (qsizetype i = 0; i < children.size(); ++i)
        if (!(children[i] == other.children[i])) return false;
    return true;
}

StagedImport::StagedImport() = default;
StagedImport::StagedImport(StagedImport &&) noexcept = default;
StagedImport &StagedImport::operator=(StagedImport &&) noexcept = default;
StagedImport::~StagedImport() = default;

}  // namespace ondrel

namespace ondrel::Bookmarks {

namespace {

constexpr qint64 kMaxFileBytes = 64 << 20;
constexpr int kMaxNesting = 512;

// ---- Netscape bookmark HTML ----

// Tags and texts as views into the decoded file: a file of many tiny tags costs a few words a
// token, not two strings each.
struct Token {
    enum Kind { Start, End, Text } kind = Text;
    QStringView name;
    QStringView text;  // text, or the raw attribute part of a tag
    bool is(Kind k, QLatin1StringView tag) const { return kind == k && name.compare(tag, Qt::CaseInsensitive) == 0; }
};

// A bookmark takes about five tokens; a file of far more than the bound allows is refused
// before its tokens fill memory.
constexpr qsizetype kMaxTokens = qsizetype(Bookmarks::kMaxEntries) * 12;

QString decodeEntities(QStringView text) {
    if (!text.contains(QLatin1Char('&'))) return text.toString();
    static const QHash<QString, QString> named = {
        {QStringLiteral("amp"), QStringLiteral("&")},  {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},   {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")}, {QStringLiteral("nbsp"), QStringLiteral(" ")}};
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype semi = text[i] == QLatin1Char('&') ? text.indexOf(QLatin1Char(';'), i) : -1;
        if (semi < 0 || semi - i > 10) {
            out += text[i];
            continue;
        }
        const QStringView entity = text.mid(i + 1, semi - i - 1);
        QString replacement;
        if (entity.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = entity.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? entity.mid(2).toUInt(&ok, 16)
                                                                                          : entity.mid(1).toUInt(&ok);
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF))
                replacement = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        } else {
            replacement = named.value(entity.toString().toLower());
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

QString attribute(QStringView tagText, QLatin1StringView name) {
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
            return decodeEntities(tagText.mid(i + 1, end < 0 ? tagText.size() - i - 1 : end - i - 1));
        }
        qsizetype end = i;
        while (end < tagText.size() && !tagText[end].isSpace()) ++end;
        return decodeEntities(tagText.mid(i, end - i));
    }
}

// The tokens of html, or nothing and failure set when there are too many or the import is cancelled.
QList<Token> tokenize(QStringView html, ReadFailure &failure, const std::atomic_bool *cancelled) {
    QList<Token> tokens;
    qsizetype i = 0;
    while (i < html.size()) {
        if (tokens.size() > kMaxTokens || (cancelled && (tokens.size() & 0xffff) == 0 && *cancelled)) {
            failure = tokens.size() > kMaxTokens ? ReadFailure::TooLarge : ReadFailure::Cancelled;
            return {};
        }
        const qsizetype lt = html.indexOf(QLatin1Char('<'), i);
        const qsizetype textEnd = lt < 0 ? html.size() : lt;
        if (textEnd > i) tokens.append({Token::Text, QStringView(), html.mid(i, textEnd - i)});
        if (lt < 0) break;
        if (html.mid(lt, 4) == QLatin1String("<!--")) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), lt + 4);
            i = end < 0 ? html.size() : end + 3;
            continue;
        }
        const qsizetype gt = html.indexOf(QLatin1Char('>'), lt + 1);
        if (gt < 0) break;
        QStringView inside = html.mid(lt + 1, gt - lt - 1);
        const bool end = inside.startsWith(QLatin1Char('/'));
        if (end) inside = inside.mid(1);
        qsizetype nameEnd = 0;
        while (nameEnd < inside.size() && !inside[nameEnd].isSpace() && inside[nameEnd] != QLatin1Char('/')) ++nameEnd;
        tokens.append({end ? Token::End : Token::Start, inside.left(nameEnd), inside.mid(nameEnd)});
        i = gt + 1;
    }
    return tokens;
}

// The text up to the end tag of name, with its entities decoded and its white space made simple.
QString textUntil(const QList<Token> &tokens, qsizetype &i, QLatin1StringView name) {
    QString text;
    for (++i; i < tokens.size(); ++i) {
        if (tokens[i].is(Token::End, name)) break;
        if (tokens[i].is(Token::Start, QLatin1StringView("dt")) || tokens[i].is(Token::Start, QLatin1StringView("dl"))) {
            --i;  // an unclosed title ends where the next entry starts
            break;
        }
        if (tokens[i].kind == Token::Text) text += tokens[i].text;
    }
    return decodeEntities(text).simplified();
}

// Counts what a reader keeps against the bound.
struct EntryCount {
    int entries = 0;
    bool add() { return ++entries <= Bookmarks::kMaxEntries; }
};

// One list ("<DL>") of entries up to its end. folderDepth counts the folders around it (deeper
// ones are left out); nesting counts the lists, so that a flood of lists cannot exhaust the stack.
QList<Bookmark> parseList(const QList<Token> &tokens, qsizetype &i, int folderDepth, int nesting, EntryCount &count) {
    QList<Bookmark> list;
    std::optional<Bookmark> pendingFolder;
    for (; i < tokens.size(); ++i) {
        const Token &token = tokens[i];
        if (token.is(Token::End, QLatin1StringView("dl"))) return list;
        if (token.kind != Token::Start) continue;
        if (token.is(Token::Start, QLatin1StringView("a"))) {
            const QString url = attribute(token.text, QLatin1StringView("href")).trimmed();
            const QString title = textUntil(tokens, i, QLatin1StringView("a"));
            if (!url.isEmpty() && !url.startsWith(QLatin1String("place:"), Qt::CaseInsensitive) && count.add())
                list.append({title, url, false, {}});
            pendingFolder.reset();
        } else if (token.is(Token::Start, QLatin1StringView("h3"))) {
            pendingFolder = Bookmark{textUntil(tokens, i, QLatin1StringView("h3")), QString(), true, {}};
        } else if (token.is(Token::Start, QLatin1StringView("dl")) && nesting < kMaxNesting) {
            ++i;
            if (pendingFolder) {
                pendingFolder->children = parseList(tokens, i, folderDepth + 1, nesting + 1, count);
                if (folderDepth + 1 > kMaxDepth) pendingFolder->children.clear();
                if (count.add()) list.append(*pendingFolder);
                pendingFolder.reset();
            } else {
                list += parseList(tokens, i, folderDepth, nesting + 1, count);  // a list without a heading belongs to this level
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

QList<Bookmark> chromiumChildren(const QJsonArray &children, int depth, EntryCount &count) {
    QList<Bookmark> list;
    if (depth > kMaxDepth) return list;
    for (const QJsonValue &value : children) {
        if (!count.add()) return list;
        const QJsonObject node = value.toObject();
        const QString type = node.value(QStringLiteral("type")).toString();
        const QString name = node.value(QStringLiteral("name")).toString();
        if (type == QLatin1String("url")) {
            const QString url = node.value(QStringLiteral("url")).toString();
            if (!url.isEmpty()) list.append({name, url, false, {}});
        } else if (type == QLatin1String("folder")) {
            list.append(
                {name, QString(), true, chromiumChildren(node.value(QStringLiteral("children")).toArray(), depth + 1, count)});
        }
    }
    return list;
}

// ---- Firefox places ----

struct PlacesRow {
    qint64 id;
    int type;
    qint64 position;
    QString title;
    QString url;
};

// How long the rows of a places file may take to read: a view can compute rows without end or
// search through millions of them to find none.
constexpr int kPlacesReadMs = 4000;

struct PlacesWatch {
    QDeadlineTimer deadline{kPlacesReadMs};
    const std::atomic_bool *cancelled = nullptr;
    bool cancelledSeen = false;
};

int stopPlacesQuery(void *data) {
    auto *watch = static_cast<PlacesWatch *>(data);
    watch->cancelledSeen = watch->cancelled && *watch->cancelled;
    return watch->cancelledSeen || watch->deadline.hasExpired() ? 1 : 0;
}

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
        if (row.type == 1 && !row.url.isEmpty() && !row.url.startsWith(QLatin1String("place:")))
            list.append({row.title, row.url, false, {}});
        else if (row.type == 2) list.append({row.title, QString(), true, placesChildren(byParent, row.id, depth + 1, seen)});
    }
    return list;
}

int countBookmarks(const QList<Bookmark> &tree) {
    int count = 0;
    for (const Bookmark &b : tree) count += b.isFolder ? countBookmarks(b.children) : 1;
    return count;
}

QString folderBase(const QString &title) {
    QString clean = Shortcut::FileNameFromTitle(title).trimmed();
    return clean.isEmpty() ? QStringLiteral("untitled") : clean;
}

QString freeFolder(const QString &parent, const QString &name) {
    const QString clean = folderBase(name);
    const auto candidate = [&](const QString &number) {
        return parent + QLatin1Char('/') + Shortcut::FitFileName(clean, number) + number;
    };
    QString path = candidate(QString());
    for (int n = 1; QFileInfo::exists(path); ++n) path = candidate(QLatin1Char('(') + QString::number(n) + QLatin1Char(')'));
    return path;
}

// The names of a folder the import made itself, so that every name in it is known: a title
// met many times is numbered on from its last number, never counted up from one again.
class FolderNames {
public:
    // base.extension, or base(n).extension for the first n not taken, cut to fit maxBytes.
    QString take(const QString &base, const QString &extension, int maxBytes) {
        int &next = m_nextNumber[base + QLatin1Char('/') + extension];
        QString name;
        do {
            const QString tail =
                (next == 0 ? QString() : QLatin1Char('(') + QString::number(next) + QLatin1Char(')')) + extension;
            name = Shortcut::FitFileName(base, tail, maxBytes) + tail;
            ++next;
        } while (m_taken.contains(name));
        m_taken.insert(name);
        return name;
    }
    void release(const QString &name) { m_taken.remove(name); }

private:
    QSet<QString> m_taken;
    QHash<QString, int> m_nextNumber;
};

// Writes a new file with bytes; a file that cannot be written whole is removed.
bool writeNewFile(const QString &path, const QByteArray &bytes) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += n;
    }
    const bool closed = ::close(fd) == 0;
    if (written == bytes.size() && closed) return true;
    ::unlink(name.constData());
    return false;
}

class StagedWriter {
public:
    StagedWriter(StagedImport &staged, ImportProgress *progress) : m_staged(staged), m_progress(progress) {}

    // False when cancelled.
    bool writeLevel(const QList<Bookmark> &level, const QString &relative, int depth) {
        StagedImport::Level order{relative, {}};
        FolderNames names;
        const QString folder = m_staged.staging->path() + (relative.isEmpty() ? QString() : QLatin1Char('/') + relative);
        // Leaving room for a temporary name, as shortcuts written one at a time do.
        const int shortcutBytes = Shortcut::kMaxNameBytes - int(qstrlen(".XXXXXX"));
        for (const Bookmark &b : level) {
            if (m_progress && m_progress->cancelled) return false;
            if (b.isFolder) {
                const QString name = names.take(folderBase(b.title), QString(), Shortcut::kMaxNameBytes);
                if (::mkdir(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), 0755) != 0) {
                    names.release(name);
                    m_staged.result.notWritten += countBookmarks(b.children);
                    continue;
                }
                ++m_staged.result.folders;
                advance(1);
                order.entries.append({name, true});
                const QString inner = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
                if (depth < kMaxDepth) {
                    if (!writeLevel(b.children, inner, depth + 1)) return false;
                } else {
                    m_staged.result.notWritten += countBookmarks(b.children);
                }
            } else {
                QString title = Shortcut::FileNameFromTitle(b.title.isEmpty() ? b.url : b.title);
                if (title.trimmed().isEmpty()) title = QStringLiteral("untitled");
                const QString name = names.take(title, QStringLiteral(".url"), shortcutBytes);
                advance(1);
                if (!writeNewFile(folder + QLatin1Char('/') + name, Shortcut::Contents(b.url))) {
                    names.release(name);
                    ++m_staged.result.notWritten;
                    continue;
                }
                ++m_staged.result.bookmarks;
                order.entries.append({name, false});
            }
        }
        if (!order.entries.isEmpty()) m_staged.levels.append(std::move(order));
        return true;
    }

private:
    void advance(int n) {
        if (!m_progress) return;
        m_progress->done += n;
        if (m_progress->afterEntry) m_progress->afterEntry();
    }

    StagedImport &m_staged;
    ImportProgress *m_progress;
};

int countEntries(const QList<Bookmark> &tree) {
    int count = 0;
    for (const Bookmark &b : tree) count += 1 + (b.isFolder ? countEntries(b.children) : 0);
    return count;
}

// Writes what was written so far in folder to the disk, so that it is there once it is seen.
bool syncFolder(const QString &folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::syncfs(fd) == 0;
    ::close(fd);
    return synced;
}

ImportResult failed(const QString &text) {
    ImportResult result;
    result.error = text;
    return result;
}

QString tooLargeText(const QString &path) {
    return Msg("CKR_ImportTooLarge")
        .replace(QStringLiteral("%s"), path)
        .replace(QStringLiteral("%1"), QLocale::system().toString(Bookmarks::kMaxEntries));
}

}  // namespace

QList<Bookmark> ReadNetscapeHtml(const QByteArray &html, ReadFailure *failure) {
    ReadFailure why = ReadFailure::None;
    const QString text = decodeLocalText(html);
    const QList<Token> tokens = tokenize(text, why, nullptr);
    qsizetype i = 0;
    QList<Bookmark> all;
    EntryCount count;
    // Stray "</DL>" before the end give back control here; the rest of the file still counts.
    while (i < tokens.size() && count.entries <= kMaxEntries) {
        all += parseList(tokens, i, 0, 0, count);
        ++i;
    }
    if (count.entries > kMaxEntries) why = ReadFailure::TooLarge;
    if (failure) *failure = why;
    return why == ReadFailure::None ? all : QList<Bookmark>();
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

QList<Bookmark> ReadChromiumJson(const QByteArray &json, bool *ok, ReadFailure *failure) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    const QJsonObject roots = document.object().value(QStringLiteral("roots")).toObject();
    if (ok) *ok = error.error == QJsonParseError::NoError && !roots.isEmpty();
    QList<Bookmark> tree;
    EntryCount count;
    for (const char *root : {"bookmark_bar", "other", "synced"}) {
        const QJsonObject folder = roots.value(QLatin1String(root)).toObject();
        QList<Bookmark> children = chromiumChildren(folder.value(QStringLiteral("children")).toArray(), 1, count);
        if (children.isEmpty()) continue;
        QString name = folder.value(QStringLiteral("name")).toString();
        if (name.isEmpty()) name = QString::fromLatin1(root);
        tree.append({name, QString(), true, children});
    }
    const bool tooMany = count.entries > kMaxEntries;
    if (failure) *failure = tooMany ? ReadFailure::TooLarge : ReadFailure::None;
    return tooMany ? QList<Bookmark>() : tree;
}

QList<Bookmark> ReadFirefoxPlaces(const QString &placesPath, bool *ok, ReadFailure *failure, const std::atomic_bool *cancelled) {
    if (ok) *ok = false;
    if (failure) *failure = ReadFailure::None;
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
    PlacesWatch watch;
    watch.cancelled = cancelled;
    sqlite3_progress_handler(db, 10000, stopPlacesQuery, &watch);
    QHash<qint64, QList<PlacesRow>> byParent;
    QHash<QString, qint64> roots;
    sqlite3_stmt *statement = nullptr;
    // Unsorted and limited, so that no row past the bound is ever computed; sorted below.
    const char *query =
        "SELECT b.id, b.parent, b.type, b.title, p.url, b.guid, b.position FROM moz_bookmarks b "
        "LEFT JOIN moz_places p ON b.fk = p.id LIMIT ?";
    bool read = false;
    int rows = 0;
    if (sqlite3_prepare_v2(db, query, -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_int(statement, 1, kMaxEntries + 1);
        int step;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW && ++rows <= kMaxEntries) {
            const qint64 id = sqlite3_column_int64(statement, 0);
            byParent[sqlite3_column_int64(statement, 1)].append({id, sqlite3_column_int(statement, 2),
                                                                 sqlite3_column_int64(statement, 6), columnText(statement, 3),
                                                                 columnText(statement, 4)});
            roots.insert(columnText(statement, 5), id);
        }
        read = step == SQLITE_DONE;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    if (rows > kMaxEntries || watch.deadline.hasExpired() || watch.cancelledSeen) {
        if (failure) *failure = watch.cancelledSeen ? ReadFailure::Cancelled : ReadFailure::TooLarge;
        return {};
    }
    if (!read) return {};
    if (ok) *ok = true;
    for (QList<PlacesRow> &children : byParent)
        std::stable_sort(children.begin(), children.end(),
                         [](const PlacesRow &a, const PlacesRow &b) { return a.position < b.position; });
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
    for (const QString &base :
         {home + QStringLiteral("/.mozilla/firefox"), home + QStringLiteral("/snap/firefox/common/.mozilla/firefox")}) {
        const auto profiles = IniFile::load(base + QStringLiteral("/profiles.ini"));
        if (!profiles) continue;
        for (int n = 0; n < 100; ++n) {
            const QString section = QStringLiteral("Profile%1").arg(n);
            if (!profiles->hasSection(section)) break;
            const QString path = profiles->value(section, QStringLiteral("Path"));
            const bool relative =
                profiles->value(section, QStringLiteral("IsRelative"), QStringLiteral("1")) == QLatin1String("1");
            const QString places = (relative ? base + QLatin1Char('/') + path : path) + QStringLiteral("/places.sqlite");
            if (!path.isEmpty() && QFileInfo(places).isFile())
                sources.append({BookmarkSource::Firefox,
                                QStringLiteral("Firefox (%1)").arg(profiles->value(section, QStringLiteral("Name"), path)),
                                places});
        }
    }
    const std::pair<const char *, const char *> kChromiumFamily[] = {{"chromium", "Chromium"},
                                                                     {"google-chrome", "Google Chrome"},
                                                                     {"BraveSoftware/Brave-Browser", "Brave"},
                                                                     {"microsoft-edge", "Microsoft Edge"},
                                                                     {"vivaldi", "Vivaldi"}};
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

StagedImport StageTree(const QList<Bookmark> &tree, const QString &parentFolder, const QString &name, ImportProgress *progress) {
    StagedImport staged;
    staged.name = name;
    if (!QDir().mkpath(parentFolder)) {
        staged.result.error = Msg("CKR_ImportFailed");
        return staged;
    }
    // Hidden, so that menus, trees and the folder monitor pass it over until it is complete.
    staged.staging = std::make_unique<QTemporaryDir>(parentFolder + QStringLiteral("/.import-XXXXXX"));
    if (!staged.staging->isValid()) {
        staged.staging.reset();
        staged.result.error = Msg("CKR_ImportFailed");
        return staged;
    }
    if (progress) progress->total = countEntries(tree);
    if (!StagedWriter(staged, progress).writeLevel(tree, QString(), 1)) {
        staged.staging.reset();
        staged.levels.clear();
        staged.result = failed(Msg("CKR_ImportCancelled"));
    }
    return staged;
}

StagedImport Stage(const BookmarkSource &source, const QString &parentFolder, ImportProgress *progress) {
    bool ok = false;
    ReadFailure failure = ReadFailure::None;
    QList<Bookmark> tree;
    const std::atomic_bool *cancelled = progress ? &progress->cancelled : nullptr;
    if (source.kind == BookmarkSource::Firefox) {
        tree = ReadFirefoxPlaces(source.path, &ok, &failure, cancelled);
    } else {
        const FileContents file = ReadRegularFile(source.path, kMaxFileBytes);
        if (file.bytes) {
            if (source.kind == BookmarkSource::Chromium) {
                tree = ReadChromiumJson(*file.bytes, &ok, &failure);
            } else {
                tree = ReadNetscapeHtml(*file.bytes, &failure);
                ok = true;
            }
        } else if (QFileInfo(source.path).size() > kMaxFileBytes) {
            failure = ReadFailure::TooLarge;
        }
    }
    StagedImport nothing;
    if (failure == ReadFailure::TooLarge) nothing.result = failed(tooLargeText(source.path));
    else if (failure == ReadFailure::Cancelled || (cancelled && *cancelled)) nothing.result = failed(Msg("CKR_ImportCancelled"));
    else if (!ok || countBookmarks(tree) == 0)
        nothing.result = failed(Msg("CKR_ImportNothing").replace(QStringLiteral("%s"), source.path));
    else return StageTree(tree, parentFolder, Msg("CKR_ImportFolderName").replace(QStringLiteral("%s"), source.label), progress);
    return nothing;
}

ImportResult Commit(StagedImport staged, const QString &parentFolder, const QString &favoritesRoot, RegistryHive *hive) {
    if (!staged.staging) return staged.result;
    if (!syncFolder(staged.staging->path())) return failed(Msg("CKR_ImportFailed"));
    // Only a name nobody holds: a folder made meanwhile under the chosen name is never replaced.
    const QByteArray from = QFile::encodeName(staged.staging->path());
    QString target;
    for (int attempt = 0; attempt < 100; ++attempt) {
        target = freeFolder(parentFolder, staged.name);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, QFile::encodeName(target).constData(), RENAME_NOREPLACE) == 0)
            break;
        if (errno != EEXIST) return failed(Msg("CKR_ImportFailed"));
        target.clear();
    }
    if (target.isEmpty()) return failed(Msg("CKR_ImportFailed"));
    staged.staging->setAutoRemove(false);
    ::chmod(QFile::encodeName(target).constData(), 0755);  // a temporary folder is the owner's alone
    ImportResult result = staged.result;
    result.folder = target;
    if (hive) {
        const FolderSource source(favoritesRoot);
        for (const StagedImport::Level &level : std::as_const(staged.levels)) {
            const QString folder = level.folder.isEmpty() ? target : target + QLatin1Char('/') + level.folder;
            TMenuOrderWrite order;
            int position = 0;
            for (const auto &[name, isFolder] : level.entries) order.AddItem(name, name, position++, isFolder);
            order.SetCompareFolder(folder);
            order.SaveOrder(*hive, MenuOrder::FavoritesMenuKey() + source.OrderPath(folder));
        }
    }
    return result;
}

ImportResult WriteInto(const QList<Bookmark> &tree, const QString &parentFolder, const QString &name,
                       const QString &favoritesRoot, RegistryHive *hive) {
    return Commit(StageTree(tree, parentFolder, name), parentFolder, favoritesRoot, hive);
}

ImportResult Import(const BookmarkSource &source, const QString &favoritesFolder, RegistryHive *hive) {
    return Commit(Stage(source, favoritesFolder), favoritesFolder, favoritesFolder, hive);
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
        else if (const QString url = Shortcut::Target(e.path);
                 !url.isEmpty() && e.fileName.endsWith(QLatin1String(".url"), Qt::CaseInsensitive))
            tree.append({e.displayName, url, false, {}});
    }
    return tree;
}

bool ExportFolder(const QString &favoritesFolder, const RegistryHive *hive, const QString &htmlPath) {
    return WriteWholeFile(htmlPath, WriteNetscapeHtml(ReadFolder(favoritesFolder, favoritesFolder, hive)));
}

}  // namespace ondrel::Bookmarks
