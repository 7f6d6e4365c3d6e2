/*
 * Gathers the facts shown in the page properties dialog. The host's title, address, protocol and
 * lock state are known at once; a script run in an isolated world then reads the document, and for
 * local files the file system adds size and dates. ShowFor opens or reuses the dialog, fills it
 * with the known facts, and fills it again when the script's answer arrives. Rows are line edits
 * found by object name, so the names in addRow and Show must match.
 */
#include "PageProperties.h"

#include "host/WebEngine.h"
#include "host/ZTWebBrowser.h"
#include "i18n/Messages.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace ondrel {

namespace {

// Size stays -1 unless the navigation timing entry reports a decoded body size above zero; askedAt
// is the page's own clock, used to judge lastModified.
const char kPropertiesScript[] = R"JS(
(function() {
  var d = document, r = { title: d.title || '', url: d.URL || '', type: d.contentType || '',
                          charset: d.characterSet || '', lastModified: d.lastModified || '',
                          askedAt: Date.now(), size: -1 };
  try {
    var n = performance.getEntriesByType('navigation')[0];
    if (n && n.decodedBodySize > 0) r.size = n.decodedBodySize;
  } catch (x) {}
  return r;
})()
)JS";

// An engine's own clock may differ from the program's by a moment.
constexpr qint64 kSameMomentMs = 2000;

QString dateText(const QDateTime &time) {
    return time.isValid() ? QLocale().toString(time.toLocalTime(), QLocale::LongFormat) : Msg("CKR_PropNotAvailable");
}

// Only https and wss count as encrypted; a mixed lock icon is reported as mixed, and either state
// is followed by the certificate text.
QString securityText(const PageProperties &properties) {
    if (properties.protocol != u"https" && properties.protocol != u"wss") return Msg("CKR_PropNotEncrypted");
    const QString state = properties.secureLock == WebEngine::LockMixed ? Msg("CKR_PropMixed") : Msg("CKR_PropEncrypted");
    return state + QLatin1Char(' ') + Msg("CKR_PropCertificate");
}

// Applies only to a local address that names a regular file. Its size and modification time
// replace those from the script, and its creation time is added.
void addFileFacts(PageProperties &properties) {
    const QUrl url(properties.address);
    if (!url.isLocalFile()) return;
    const QFileInfo file(url.toLocalFile());
    if (!file.isFile()) return;
    properties.size = file.size();
    properties.created = file.birthTime();
    properties.modified = file.lastModified();
}

}  // namespace

// document.lastModified gives the current time when the document has no known date, so a date
// within 2000 ms of askedAtMs counts as none. Asked at 12:00:01, a value of 12:00:00 gives an
// invalid time, while a date a day earlier is kept. An askedAtMs of zero or less skips this test.
QDateTime DocumentDateTime(const QString &text, qint64 askedAtMs) {
    // The text carries no time zone, so it is read as local time.
    QDateTime time = QDateTime::fromString(text, QStringLiteral("MM/dd/yyyy HH:mm:ss"));
    if (!time.isValid()) return {};
    if (askedAtMs > 0 && qAbs(time.toMSecsSinceEpoch() - askedAtMs) <= kSameMomentMs) return {};
    return time;
}

void QueryPageProperties(TZTBaseWB &host, std::function<void(const PageProperties &)> done) {
    PageProperties known;
    known.title = host.LastTitle();
    known.address = host.LocationURL();
    known.protocol = QUrl(known.address).scheme().toLower();
    known.secureLock = host.SecureLockIcon();
    // Without a document, done runs before this returns, with the host's facts only.
    if (!host.HasDocument()) {
        done(known);
        return;
    }
    QPointer<TZTBaseWB> alive(&host);
    // The script answers later, and done runs only if the host still exists. An empty result
    // leaves only the known facts plus any file facts.
    host.Engine()->RunIsolatedScript(QString::fromLatin1(kPropertiesScript), [alive, known, done](const QVariant &result) {
        PageProperties properties = known;
        const QVariantMap map = result.toMap();
        if (!map.isEmpty()) {
            // An empty document title keeps the host's last title.
            if (const QString title = map.value(QStringLiteral("title")).toString(); !title.isEmpty()) properties.title = title;
            properties.mimeType = map.value(QStringLiteral("type")).toString();
            properties.encoding = map.value(QStringLiteral("charset")).toString();
            properties.size = map.value(QStringLiteral("size")).toLongLong();
            properties.modified = DocumentDateTime(map.value(QStringLiteral("lastModified")).toString(),
                                                   map.value(QStringLiteral("askedAt")).toLongLong());
        }
        // A size of zero, or one that did not come through, is shown as not available.
        if (properties.size <= 0) properties.size = -1;
        addFileFacts(properties);
        if (alive) done(properties);
    });
}

PagePropertiesDialog::PagePropertiesDialog(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmPageProperties"));
    setWindowTitle(Msg("CKR_PropTitle"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Each row's object name is the key by which Show and Value look it up.
    m_form = new QFormLayout;
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    addRow(QStringLiteral("title"), "CKR_PropPageTitle");
    addRow(QStringLiteral("address"), "CKR_PropAddress");
    addRow(QStringLiteral("type"), "CKR_PropType");
    addRow(QStringLiteral("encoding"), "CKR_PropEncoding");
    addRow(QStringLiteral("size"), "CKR_PropSize");
    addRow(QStringLiteral("created"), "CKR_PropCreated");
    addRow(QStringLiteral("modified"), "CKR_PropModified");
    addRow(QStringLiteral("protocol"), "CKR_PropProtocol");
    m_security = new QLabel(this);
    m_security->setObjectName(QStringLiteral("security"));
    m_security->setWordWrap(true);
    m_security->setTextFormat(Qt::PlainText);
    auto *caption = new QLabel(Msg("CKR_PropSecurity"), this);
    caption->setObjectName(QStringLiteral("lblsecurity"));
    m_form->addRow(caption, m_security);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Msg("CKR_BtnOk"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(520, sizeHint().height());
}

// The caption's object name is the row name with lbl before it.
QLineEdit *PagePropertiesDialog::addRow(const QString &name, const char *captionKey) {
    // Values are read-only fields: long addresses scroll, and every value can be copied.
    auto *value = new QLineEdit(this);
    value->setObjectName(name);
    value->setReadOnly(true);
    value->setFrame(false);
    value->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    auto *caption = new QLabel(Msg(captionKey), this);
    caption->setObjectName(QStringLiteral("lbl") + name);
    caption->setBuddy(value);
    m_form->addRow(caption, value);
    return value;
}

// The security row is a label, not a line edit, so it is read directly; an unknown row gives an
// empty string.
QString PagePropertiesDialog::Value(const QString &row) const {
    if (row == u"security") return m_security->text();
    const auto *value = findChild<QLineEdit *>(row);
    return value ? value->text() : QString();
}

// Size replaces %s in its message with the number in the locale's form, e.g. 12345 as 12,345 in an
// English locale.
void PagePropertiesDialog::Show(const PageProperties &properties) {
    // Any empty value shows the not-available text, and the cursor goes back to the start so a
    // long address shows its beginning.
    const auto set = [this](const char *row, const QString &text) {
        if (auto *value = findChild<QLineEdit *>(QLatin1String(row))) {
            value->setText(text.isEmpty() ? Msg("CKR_PropNotAvailable") : text);
            value->setCursorPosition(0);
        }
    };
    set("title", properties.title);
    set("address", properties.address);
    set("type", properties.mimeType);
    set("encoding", properties.encoding);
    set("size", properties.size < 0 ? QString()
                                    : Msg("CKR_PropSizeBytes").replace(QLatin1String("%s"), QLocale().toString(properties.size)));
    set("created", dateText(properties.created));
    set("modified", dateText(properties.modified));
    set("protocol", properties.protocol.toUpper());
    m_security->setText(securityText(properties));
    // The wrapped security text may need more room than the box had.
    layout()->activate();
    // The box only grows: a wanted height below the current one leaves it as it is.
    const int wanted = hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height();
    if (wanted > height()) resize(width(), wanted);
}

PagePropertiesDialog *PagePropertiesDialog::ShowFor(TZTBaseWB &host) {
    // A properties dialog already open on this host is reused rather than a second one being
    // opened.
    PagePropertiesDialog *dialog = host.findChild<PagePropertiesDialog *>(QString(), Qt::FindDirectChildrenOnly);
    if (!dialog) dialog = new PagePropertiesDialog(&host);
    PageProperties first;
    first.title = host.LastTitle();
    first.address = host.LocationURL();
    first.protocol = QUrl(first.address).scheme().toLower();
    first.secureLock = host.SecureLockIcon();
    dialog->Show(first);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    // The dialog deletes itself on close, so the later update first checks that it still exists.
    QPointer<PagePropertiesDialog> open(dialog);
    QueryPageProperties(host, [open](const PageProperties &properties) {
        if (open) open->Show(properties);
    });
    return dialog;
}

}  // namespace ondrel
