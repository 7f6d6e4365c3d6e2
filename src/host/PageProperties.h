#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <functional>

class QFormLayout;
class QLabel;
class QLineEdit;

namespace ondrel {

class TZTBaseWB;

// What the properties of a page show.
struct PageProperties {
    QString title;
    QString address;
    QString mimeType;   // as the engine took it from the server or the file
    QString encoding;   // the document's character set
    qint64 size = -1;   // bytes of the document; -1 when not known
    QDateTime created;  // invalid when not known
    QDateTime modified;
    QString protocol;    // the address's scheme
    int secureLock = 0;  // WebEngine::SecureLock
};

// Reads the page's properties: the host's bookkeeping at once, the document through the
// program's script world, a local file from the file system. done runs once, later.
void QueryPageProperties(TZTBaseWB &host, std::function<void(const PageProperties &)> done);

// "Last modified" as a document gives it (local time, "MM/DD/YYYY hh:mm:ss"); the engine gives
// the time of asking when the server sent no date, which counts as not known.
QDateTime DocumentDateTime(const QString &text, qint64 askedAtMs);

// The program's own properties box of a page: title, address, type, encoding, size, dates and
// the connection's security.
class PagePropertiesDialog : public QDialog {
    Q_OBJECT
public:
    explicit PagePropertiesDialog(QWidget *parent = nullptr);

    void Show(const PageProperties &properties);
    // The value shown in a row, by its name ("title", "address", "type", "encoding", "size",
    // "created", "modified", "protocol", "security").
    QString Value(const QString &row) const;

    // Shows the box of a page (one per page, raised when open) and fills it.
    static PagePropertiesDialog *ShowFor(TZTBaseWB &host);

private:
    QLineEdit *addRow(const QString &name, const char *captionKey);
    QFormLayout *m_form = nullptr;
    QLabel *m_security = nullptr;
};

}  // namespace ondrel
