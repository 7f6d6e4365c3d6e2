/*
 * Applies a LanguageFile to live windows by walking their QObject trees. walk reads the window's
 * section, which is its objectName, and sets the window title. It then visits the named
 * descendants in tree order: for each name still listed in the section it sets the caption through
 * applyCaption, and for the name plus ".Hint" it sets the status tip and tool tip through
 * applyHint. TkrTrans wraps one file; TranslateWindow first reloads the message table and Qt's own
 * translations, then walks, then passes itself to windows that implement TranslationExtras.
 * ApplyBuiltInText and ApplyBuiltInTexts do the same against the built-in English file, and
 * TranslateNewWindow puts a language on top of those.
 */
#include "TkrTrans.h"

#include "BuiltInTexts.h"
#include "Languages.h"
#include "Messages.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace ondrel {

namespace {

const QString kHintSuffix = QStringLiteral(".Hint");

// The components of a window in component order: its descendants, without other windows
// (dialogs parented to it) and what they hold. Menus are popups but belong to the window.
void collectComponents(QObject &parent, QList<QObject *> &components) {
    for (QObject *child : parent.children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        // Separate windows, such as dialogs parented to this one, are skipped together with
        // everything they hold, so their sections are not mixed into this one. A QMenu is a window
        // too, but it is kept.
        if (widget && widget->isWindow() && !qobject_cast<QMenu *>(widget)) continue;
        components.append(child);
        collectComponents(*child, components);
    }
}

// A tab page's parent is the tab widget's internal QStackedWidget, whose own parent is the
// QTabWidget. The tab widget is returned only when both steps match and indexOf finds the page,
// with *index set to the page's tab.
QTabWidget *tabWidgetOf(QWidget *page, int *index) {
    auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget());
    auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
    if (tabs) *index = tabs->indexOf(page);
    return tabs && *index >= 0 ? tabs : nullptr;
}

// The caption or text of a component by kind, first matching kind first; false for a kind
// that has no text of its own.
bool applyCaption(QObject &component, const std::function<QString(const QString &)> &valueFor) {
    // The order of these checks matters. QMenu, buttons, labels, group boxes and tool bars are all
    // QWidgets too, so the plain-widget tab-page case has to come last, and each component gets at
    // most one caption.
    if (auto *action = qobject_cast<QAction *>(&component)) {
        action->setText(valueFor(action->text()));
        return true;
    }
    if (auto *menu = qobject_cast<QMenu *>(&component)) {
        menu->setTitle(valueFor(menu->title()));
        return true;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(&component)) {
        button->setText(valueFor(button->text()));
        return true;
    }
    if (auto *label = qobject_cast<QLabel *>(&component)) {
        label->setText(valueFor(label->text()));
        return true;
    }
    if (auto *group = qobject_cast<QGroupBox *>(&component)) {
        group->setTitle(valueFor(group->title()));
        return true;
    }
    if (auto *bar = qobject_cast<QToolBar *>(&component)) {
        bar->setWindowTitle(valueFor(bar->windowTitle()));
        return true;
    }
    if (auto *page = qobject_cast<QWidget *>(&component)) {
        int index = -1;
        if (QTabWidget *tabs = tabWidgetOf(page, &index)) {
            tabs->setTabText(index, valueFor(tabs->tabText(index)));
            return true;
        }
    }
    return false;
}

// The hint of an action, a menu or a tool button: its status-bar text and its tool tip.
void applyHint(QObject &component, const std::function<QString(const QString &)> &valueFor) {
    QAction *action = qobject_cast<QAction *>(&component);
    // A menu's hint goes on its menuAction, which is the entry that a parent menu or the menu bar
    // shows.
    if (auto *menu = qobject_cast<QMenu *>(&component)) action = menu->menuAction();
    if (action) {
        const QString hint = valueFor(action->statusTip());
        action->setStatusTip(hint);
        // The status tip and the tool tip always get the same text.
        action->setToolTip(hint);
        return;
    }
    if (auto *button = qobject_cast<QToolButton *>(&component)) button->setToolTip(valueFor(button->toolTip()));
}

void walk(QWidget &window, const LanguageFile &file) {
    const QString section = window.objectName();
    if (section.isEmpty()) return;
    window.setWindowTitle(file.value(section, section, window.windowTitle()));
    // The names of the section are taken off this list as they are applied. A name shared by
    // several components therefore applies only to the first one in tree order. Once the list is
    // empty, the remaining components are skipped.
    QStringList work = file.names(section);
    QList<QObject *> components;
    collectComponents(window, components);
    for (QObject *component : std::as_const(components)) {
        const QString name = component->objectName();
        if (name.isEmpty() || work.isEmpty()) continue;
        // valueOf builds a lookup for one key. The current text is passed as the default, so a key
        // with no value leaves the text as it is.
        const auto valueOf = [&](const QString &key) {
            return [&file, &section, key](const QString &current) { return file.value(section, key, current); };
        };
        if (work.removeOne(name)) applyCaption(*component, valueOf(name));
        const QString hintName = name + kHintSuffix;
        if (work.removeOne(hintName)) applyHint(*component, valueOf(hintName));
    }
}

}  // namespace

TkrTrans::TkrTrans(const QString &path) : m_file(LanguageFile::load(path)) {}

TkrTrans::TkrTrans(LanguageFile file) : m_file(std::move(file)) {}

void TkrTrans::LoadMessageTexts(MessageTable *table) const {
    if (!table) {
        table = InstalledMessageTable();
        // Qt's own translations are switched only on this path, when loading into the installed
        // table. A table passed in explicitly leaves the process's language alone.
        ApplyQtTranslations(m_file);  // the process's language: Qt's own texts follow it
    }
    // When no table is installed, only Qt's translations have been changed.
    if (table) ondrel::LoadMessageTexts(m_file, *table);
}

void TkrTrans::TranslateComponents(QWidget &window) const { walk(window, m_file); }

void TkrTrans::TranslateWindow(QWidget &window) const {
    LoadMessageTexts();
    walk(window, m_file);
    // The extras run last, so they can build on the texts that the message table and the walk have
    // just set.
    if (auto *extras = dynamic_cast<TranslationExtras *>(&window)) extras->ApplyTranslationExtras(*this);
}

QString TkrTrans::text(const QWidget &window, const QString &name, const QString &current) const {
    return m_file.value(window.objectName(), name, current);
}

// Applies only the keys that the built-in section contains, so a component with no built-in text
// keeps what it already shows. It works on a single component, for example an action made outside
// any window walk.
void ApplyBuiltInText(QObject &component, const QString &section) {
    const LanguageFile &builtIn = BuiltInLanguage();
    const QString name = component.objectName();
    if (name.isEmpty()) return;
    const auto valueOf = [&](const QString &key) {
        return [&builtIn, &section, key](const QString &current) { return builtIn.value(section, key, current); };
    };
    if (builtIn.contains(section, name)) applyCaption(component, valueOf(name));
    if (builtIn.contains(section, name + kHintSuffix)) applyHint(component, valueOf(name + kHintSuffix));
}

void ApplyBuiltInTexts(QWidget &window) { walk(window, BuiltInLanguage()); }

// The built-in texts are applied first, so names that the language file lacks show English rather
// than whatever the code set. With a readable language file, TranslateWindow runs the extras;
// otherwise they run against the built-in language. Either way the extras run exactly once.
void TranslateNewWindow(QWidget &window, const QString &languagePath) {
    ApplyBuiltInTexts(window);
    if (!languagePath.isEmpty() && QFileInfo(languagePath).isFile()) {
        TkrTrans(languagePath).TranslateWindow(window);
        return;
    }
    if (auto *extras = dynamic_cast<TranslationExtras *>(&window)) extras->ApplyTranslationExtras(TkrTrans(BuiltInLanguage()));
}

}  // namespace ondrel
