#pragma once

#include <QList>
#include <QString>

namespace ondrel {

class HistoryStore;

// One entry of a level that a menu, the links bar or a tree shows.
struct ShellNode {
    QString id;  // the folder's or file's path; for the history, its own identifiers
    QString displayName;
    QString fileName;  // the file-system name (what order records name); empty outside folders
    bool isFolder = false;
    QString target() const;  // the address a file entry stands for (resolved when asked)
    QString targetText;      // set when the source knows it at once (the history)
};

// Where the levels of a menu or tree come from: a folder of the file system, or the history.
class ShellSource {
public:
    virtual ~ShellSource() = default;
    virtual QString RootId() const = 0;
    // The level's entries in their natural order (for folders: the shell's name order).
    virtual QList<ShellNode> Children(const QString &folderId) const = 0;
    virtual bool HasChildren(const QString &folderId) const { return !Children(folderId).isEmpty(); }
    // The chain of folder names from the root down to folderId, each followed by "\" (the part
    // of an order key below the root's key); empty for the root or a source without order.
    virtual QString OrderPath(const QString &folderId) const {
        (void)folderId;
        return QString();
    }
    virtual bool IsFileSystem() const { return false; }
};

class FolderSource : public ShellSource {
public:
    explicit FolderSource(QString root) : m_root(std::move(root)) {}
    QString RootId() const override { return m_root; }
    QList<ShellNode> Children(const QString &folderId) const override;
    bool HasChildren(const QString &folderId) const override;
    QString OrderPath(const QString &folderId) const override;
    bool IsFileSystem() const override { return true; }
    // Lower-cased names, as the menus key them; the trees keep the names as stored.
    void SetLowerCaseKeys(bool lower) { m_lowerKeys = lower; }

private:
    QString m_root;
    bool m_lowerKeys = true;
};

// The history as a folder: periods (today, yesterday, the days of this week, past weeks,
// older), each holding the sites visited then, each holding its pages.
class HistorySource : public ShellSource {
public:
    explicit HistorySource(const HistoryStore &store, qint64 now = 0) : m_store(store), m_now(now) {}
    QString RootId() const override { return QStringLiteral("history:"); }
    QList<ShellNode> Children(const QString &folderId) const override;
    bool HasChildren(const QString &folderId) const override;

private:
    qint64 now() const;
    const HistoryStore &m_store;
    qint64 m_now;
};

}  // namespace ondrel
