#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

namespace ondrel {

// The user-visible texts by key ("CKR_..."), starting as the built-in English texts; a
// language replaces texts in place at run time. An unknown key gives the key itself.
class MessageTable : public QObject {
    Q_OBJECT

public:
    explicit MessageTable(QObject *parent = nullptr);
    ~MessageTable() override;  // no longer installed once destroyed

    QString text(const char *key) const;
    void setText(const char *key, const QString &text);
    // Replaces several texts and announces the change once.
    void setTexts(const QList<QPair<QByteArray, QString>> &texts);
    // Back to the built-in texts.
    void reset();
    // Counts the changes, so a window can tell whether its texts are still current.
    int revision() const { return m_revision; }

    // The keys of the built-in table, in its order.
    static QList<QByteArray> builtInKeys();

Q_SIGNALS:
    // A text was replaced or the table was reset; windows retranslate.
    void changed();

private:
    void announce();

    QHash<QByteArray, QString> m_texts;
    int m_revision = 0;
};

// The table Msg reads, installed by the program's entry and owned there; nullptr goes back
// to the built-in texts.
void InstallMessageTable(MessageTable *table);
MessageTable *InstalledMessageTable();

// The text of the installed table, or the built-in text when none is installed.
QString Msg(const char *key);

}  // namespace ondrel
