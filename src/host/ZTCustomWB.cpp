/*
 * Hosts one page engine and adds download control, zone restriction, script hand-off, input
 * filtering and the close question on top of the base host, plus a side-panel variant whose
 * scripts always run. Download options and the restricted-zone state reach the engine only through
 * ApplyDownloadOptions, which every setter calls when either one changes. DoBeforeNavigate works
 * out the zone again on each top-level navigation. DoNewWindow uses that zone together with the
 * command-open flag, which OpenLinkAt raises around its own window request. Every widget under the
 * engine's view passes through eventFilter, which watches new child widgets as they appear.
 */
#include "ZTWebBrowser.h"

#include "common/BrowserEnums.h"
#include "host/ExternalObject.h"

#include <QCloseEvent>
#include <QStringList>

#include <algorithm>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QtDebug>

namespace ondrel {

// The page's calls on its external object go to the host's handler; with no handler the call
// yields an invalid QVariant.
QVariant ExternalObject::invoke(const QString &name, const QVariantList &args) {
    ExternalCommandHandler *handler = m_host->ExternalHandler();
    return handler ? handler->Invoke(m_host, name, args) : QVariant();
}

TZTCustomWB::TZTCustomWB(QWidget *parent, WebEngine *engine, QWebEngineProfile *profile)
    : TZTBaseWB(parent, engine, profile), m_externalObject(std::make_unique<ExternalObject>(this)) {
    m_downloadOptions = kDefaultDownloadOptions;
    m_downloadFlags = ondrel::DownloadControlFlags(m_downloadOptions);
    m_uiOptions = {ui_NO3DBORDER, ui_FLAT_SCROLLBAR, ui_ENABLE_FORMS_AUTOCOMPLETE, ui_THEME, ui_ENABLE_REDIRECT_NOTIFICATION};
    m_hostFlags = ondrel::HostFlags(m_uiOptions);
    // The object is owned by m_externalObject, so the engine's pointer stays valid for the host's
    // lifetime.
    Engine()->SetExternalObject(m_externalObject.get());
    connect(Engine(), &WebEngine::ScriptError, this, [this](const QString &message, int line, const QString &source) {
        if (m_showScriptError) qInfo().noquote() << "Script error:" << message << "at" << source << line;
        if (OnScriptError) OnScriptError(this, message, line, source);
    });
    if (QWidget *view = Engine()->widget()) watchWidget(view);
    // The engine's page, made when first needed, brings its own view.
    connect(Engine(), &WebEngine::WidgetReplaced, this, [this](QWidget *, QWidget *view) { watchWidget(view); });
    connect(Engine(), &WebEngine::ImageContextMenu, this, [this](const QUrl &imageUrl, bool *handled) {
        // The context menu is suppressed only when Shift alone was held at the last right press
        // and the handler returns true.
        if (m_shiftRightPress && OnImageShiftClick && OnImageShiftClick(this, imageUrl.toString())) *handled = true;
    });
    // Inside this constructor the virtual ScriptsAlwaysAllowed resolves to this class's version,
    // which returns false.
    ApplyDownloadOptions();
}

void TZTCustomWB::RunPageScript(const QString &code, const QString &language, std::function<void()> done) {
    static const QStringList engineLanguages = {QStringLiteral("JavaScript"), QStringLiteral("JScript"),
                                                QStringLiteral("ECMAScript")};
    // The match is a case-insensitive substring test, so "text/javascript" runs but "VBScript"
    // does not.
    const bool runs = std::any_of(engineLanguages.cbegin(), engineLanguages.cend(), [&](const QString &name) {
        return language.contains(name, Qt::CaseInsensitive);  // "JavaScript1.2", "text/javascript"
    });
    // done still fires once for code that is skipped, so a caller that chains on it carries on.
    if (!runs || m_destroying) {
        if (done) done();
        return;
    }
    // The script's result value is dropped; only completion is reported.
    Engine()->RunPageScript(code, [done = std::move(done)](const QVariant &) {
        if (done) done();
    });
}

void TZTCustomWB::SetDownloadOptions(TDLCTOptions options) {
    // Equal options return early and leave the engine untouched.
    if (options == m_downloadOptions) return;
    m_downloadOptions = options;
    m_downloadFlags = ondrel::DownloadControlFlags(options);
    ApplyDownloadOptions();
}

void TZTCustomWB::ApplyDownloadOptions() {
    WebEngine *e = Engine();
    e->SetLoadImages(m_downloadOptions.contains(DL_DLIMAGES));
    // Example: with DL_NO_SCRIPTS set, scripts run only where ScriptsAlwaysAllowed is true, and a
    // restricted zone turns them off even there.
    e->SetScriptsEnabled(!m_zoneRestricted && (ScriptsAlwaysAllowed() || !m_downloadOptions.contains(DL_NO_SCRIPTS)));
    e->SetPluginsEnabled(!m_zoneRestricted && !m_downloadOptions.contains(DL_NO_JAVA) &&
                         !m_downloadOptions.contains(DL_NO_RUNACTIVEXCTLS));
    e->SetMediaAutoplay(m_downloadOptions.contains(DL_VIDEOS));
    e->SetBackgroundSound(m_downloadOptions.contains(DL_BGSOUNDS));
}

void TZTCustomWB::DoBeforeNavigate(BeforeNavigateEvent &event) {
    TZTBaseWB::DoBeforeNavigate(event);
    // The base handler may already have set cancel through the owner's event; frames and cancelled
    // navigations keep the current zone.
    if (!event.topLevel || event.cancel || m_destroying) return;
    // The document that comes gets the rules of its address's zone before it runs anything.
    const bool restricted = ZoneOf && ZoneOf(event.url) == kRestrictedZone;
    // The engine is reconfigured only when the restriction flips.
    if (restricted == m_zoneRestricted) return;
    m_zoneRestricted = restricted;
    ApplyDownloadOptions();
}

void TZTCustomWB::DoNewWindow(NewWindowEvent &event) {
    // A restricted page opens no window on its own; links the person opens still open.
    if (m_zoneRestricted && !event.userInitiated && !m_commandOpen) {
        event.cancel = true;
        return;
    }
    TZTBaseWB::DoNewWindow(event);
}

void TZTCustomWB::ApplyPageDefaults(quint32 downloadAndExecution) {
    // Unlike the constructor's set, this one leaves out ui_ENABLE_REDIRECT_NOTIFICATION.
    SetDocHostUIFlagOptions({ui_NO3DBORDER, ui_FLAT_SCROLLBAR, ui_ENABLE_FORMS_AUTOCOMPLETE, ui_THEME});
    SetDownloadOptions(DownloadOptionsFromFlags(downloadAndExecution));
    SetRegisterAsBrowser(true);
}

void TZTCustomWB::SetDocHostUIFlagOptions(TDocHostUIFlagOptions options) {
    m_uiOptions = options;
    m_hostFlags = ondrel::HostFlags(options);
}

void TZTCustomWB::Refresh() {
    // A subclass whose RefreshHook returns true replaces the engine's refresh.
    if (!RefreshHook()) TZTBaseWB::Refresh();
}

void TZTCustomWB::Refresh2(int level) {
    if (!RefreshHook()) TZTBaseWB::Refresh2(level);
}

bool TZTCustomWB::TravelBack() {
    // With no history in that direction, it reports true without moving.
    if (!CanGoBack()) return true;
    return TravelBy(-1);
}

bool TZTCustomWB::TravelForward() {
    if (!CanGoForward()) return true;
    return TravelBy(1);
}

bool TZTCustomWB::TravelBy(int offset) { return Engine()->TravelBy(offset); }

bool TZTCustomWB::TravelToStart() {
    // Example: with 3 back entries TravelBy(-3) reaches the first page; with none it returns false
    // without asking the engine.
    const int back = int(Engine()->BackEntries().size());
    return back > 0 && TravelBy(-back);
}

void TZTCustomWB::OpenLinkAt(const QPoint &viewPoint, bool background, std::function<void(bool)> done) {
    // The link lookup answers later, so the host may be destroyed by then; QPointer turns that
    // into a null check.
    QPointer<TZTCustomWB> self(this);
    Engine()->LinkAt(viewPoint, [self, background, done = std::move(done)](const QUrl &url) {
        bool opened = false;
        if (self && url.isValid()) {
            // The flag is down again on every way out, the page included going meanwhile.
            self->SetCommandOpen(true);
            const auto lower = qScopeGuard([self] {
                if (self) self->SetCommandOpen(false);
            });
            opened = self->Engine()->OpenInNewWindow(
                url, int(background ? NewWindowDestination::BackgroundTab : NewWindowDestination::Tab));
        }
        if (done) done(opened);
    });
}

void TZTCustomWB::watchWidget(QObject *object) {
    // Filters the whole widget subtree; children added later are caught by ChildAdded in
    // eventFilter.
    object->installEventFilter(this);
    for (QObject *child : object->children())
        if (child->isWidgetType()) watchWidget(child);
}

bool TZTCustomWB::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::ChildAdded: {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType()) watchWidget(child);
        break;
    }
    case QEvent::ShortcutOverride: {
        // Enter always reaches the page (forms submit), whatever shortcuts the window holds.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Accepting the ShortcutOverride makes Qt deliver the key to the focused widget
            // instead of triggering a window shortcut.
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const Qt::MouseButton button = mouse->button();
        // The modifiers must be exactly Shift; the image context menu handler reads this flag.
        if (button == Qt::RightButton) m_shiftRightPress = mouse->modifiers() == Qt::ShiftModifier;
        if (button == Qt::LeftButton && mouse->modifiers() == Qt::ControlModifier && OnImageCtrlClick) {
            // The picture under the press is looked up in the page; the click goes on as usual.
            QPoint at = mouse->position().toPoint();
            QWidget *view = Engine()->widget();
            // The press position is relative to the child widget that received it, so it is mapped
            // into view coordinates before ImageAt.
            if (auto *pressed = qobject_cast<QWidget *>(watched); pressed && view && view->isAncestorOf(pressed))
                at = pressed->mapTo(view, at);
            Engine()->ImageAt(at, [self = QPointer<TZTCustomWB>(this)](const QUrl &image) {
                if (self && image.isValid() && self->OnImageCtrlClick) self->OnImageCtrlClick(self, image.toString());
            });
        }
        if (button == Qt::BackButton) {
            TravelBack();
            // Returning true consumes the mouse back and forward buttons, so the page never sees
            // them.
            return true;
        }
        if (button == Qt::ForwardButton) {
            TravelForward();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return TZTBaseWB::eventFilter(watched, event);
}

void TZTCustomWB::closeEvent(QCloseEvent *event) {
    // Without an OnCloseQuery handler the close request is ignored.
    if (OnCloseQuery && OnCloseQuery(this)) event->accept();
    else event->ignore();
}

TkrLocalWB::TkrLocalWB(QWidget *parent, WebEngine *engine, QWebEngineProfile *profile) : TZTCustomWB(parent, engine, profile) {
    // The base constructor applied the options while ScriptsAlwaysAllowed still resolved to false;
    // this call uses the override, which returns true.
    ApplyDownloadOptions();  // now with scripts always allowed
}

}  // namespace ondrel
