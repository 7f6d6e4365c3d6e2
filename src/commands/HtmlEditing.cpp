/*
 * Lets the person edit the active page's HTML in an outside editor, or view its source when no
 * editor is found. EditWithDefault takes the first of Editors(); EditWith saves the page's
 * documents through SaveDocuments, then starts the editor through m_start once for each start that
 * DesktopProgram::Starts builds. ViewSourceOfAll shows the page's source, then asks an isolated
 * script for the frame addresses and opens each web or file address as a view-source window. The
 * editor menu is cleared and refilled from Editors() every time it is about to show, so it lists
 * the editors found at that moment.
 */
#include "HtmlEditing.h"

#include "commands/SavedDocuments.h"
#include "host/ZTWebBrowser.h"
#include "i18n/Messages.h"
#include "pages/PageArea.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QUrl>

namespace ondrel {

namespace {

// The addresses of the page's frames, read from the frame elements of every document the
// page's scripts reach (so a frame of another origin is named by its element).
const QString kFrameAddressesScript = QStringLiteral(R"((function () {
  var out = [];
  function walk(w) {
    var d;
    try { d = w.document; if (!d) return; } catch (e) { return; }
    var frames = d.querySelectorAll('frame, iframe');
    for (var i = 0; i < frames.length; i++) if (frames[i].src) out.push(frames[i].src);
    for (var j = 0; j < w.frames.length; j++) walk(w.frames[j]);
  }
  walk(window);
  return out;
})())");

// Wraps QProcess::startDetached as a plain function so it fits Starter; setStarter can replace it.
bool startDetached(const QString &program, const QStringList &arguments) { return QProcess::startDetached(program, arguments); }

}  // namespace

// The menu is parented to the window, not to this object, and the starter defaults to a detached
// QProcess start.
HtmlEditing::HtmlEditing(PageArea &pages, QWidget *window) : m_pages(pages), m_menu(new QMenu(window)), m_start(startDetached) {
    m_menu->setObjectName(QStringLiteral("pmHtmlEditor"));
    m_menu->setToolTipsVisible(true);
    connect(m_menu, &QMenu::aboutToShow, this, &HtmlEditing::BuildEditorMenu);
}

// m_menu is a QPointer: if the window already deleted the menu, data() is null and the delete does
// nothing.
HtmlEditing::~HtmlEditing() { delete m_menu.data(); }

void HtmlEditing::EditWithDefault() {
    const QList<DesktopProgram> editors = Editors();
    if (editors.isEmpty()) ViewSourceOfAll();
    else EditWith(editors.first());
}

void HtmlEditing::EditWith(const DesktopProgram &editor) {
    // The files reach the editor only after saving finishes, in the order the saved documents
    // arrive; each start's first element is the program, the rest its arguments.
    SaveDocuments(m_pages.ActivePageBrowser(), [this, editor](const QList<SavedDocument> &documents) {
        QStringList files;
        for (const SavedDocument &document : documents) files << document.file;
        for (const QStringList &start : editor.Starts(files)) m_start(start.first(), start.mid(1));
    });
}

void HtmlEditing::ViewSourceOfAll() {
    TkrWebBrowser *browser = m_pages.ActivePageBrowser();
    // Without an active page or a loaded document nothing opens, not even the page's own source.
    if (!browser || !browser->HasDocument()) return;
    browser->ViewSource();
    browser->Engine()->RunIsolatedScript(
        kFrameAddressesScript, [this, page = QPointer<TkrWebBrowser>(browser)](const QVariant &result) {
            if (!page) return;
            for (const QVariant &address : result.toList()) {
                const QString text = address.toString();
                if (text.startsWith(QLatin1String("http:")) || text.startsWith(QLatin1String("https:")) ||
                    text.startsWith(QLatin1String("file:")))
                    page->Engine()->OpenInNewWindow(QUrl(QStringLiteral("view-source:") + text), 0);
            }
        });
}

QString HtmlEditing::EditHint(const QString &viewSourceCaption) const {
    const QList<DesktopProgram> editors = Editors();
    // The caption is copied before "&" is removed, e.g. "View &Source" gives "View Source".
    if (editors.isEmpty()) return QString(viewSourceCaption).remove(QLatin1Char('&'));
    return Msg("CKR_EditWith").replace(QStringLiteral("%s"), editors.first().name);
}

void HtmlEditing::BuildEditorMenu() {
    m_menu->clear();
    for (const DesktopProgram &editor : Editors()) {
        QAction *item = m_menu->addAction(Msg("CKR_EditWith").replace(QStringLiteral("%s"), editor.name));
        item->setToolTip(editor.program);
        item->setStatusTip(editor.program);
        // A name starting with "/" is loaded as a file, any other as a theme icon; an empty or
        // unknown name gives a null icon and the item stays without one.
        QIcon icon = editor.icon.startsWith(QLatin1Char('/')) ? QIcon(editor.icon) : QIcon::fromTheme(editor.icon);
        if (!icon.isNull()) item->setIcon(icon);
        connect(item, &QAction::triggered, this, [this, editor] { EditWith(editor); });
    }
}

}  // namespace ondrel
