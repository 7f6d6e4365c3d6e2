/*
 * Fills a menu with one checkable item per language file, each holding the file's path as data and
 * status tip, and keeps the main window's languages menu built once and ticked at each opening.
 */
#include "LanguageMenu.h"

#include "Languages.h"
#include "Messages.h"
#include "settings/TkrSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QScreen>

namespace ondrel {

bool BuildLanguageMenu(const QString &folder, QMenu &menu, const std::function<void(const QString &)> &onClick) {
    // Capped at the primary screen's height less 70 pixels.
    if (const QScreen *screen = QApplication::primaryScreen()) menu.setMaximumHeight(screen->geometry().height() - 70);
    const QStringList files = ListLanguageFiles(folder);
    // The group, owned by the menu, makes the items exclusive; it is only created when there is a
    // file.
    auto *group = files.isEmpty() ? nullptr : new QActionGroup(&menu);
    for (const QString &path : files) {
        // A '&' in the name is doubled so it shows literally instead of marking a shortcut.
        QAction *item = menu.addAction(LanguageDisplayName(path).replace(u'&', QStringLiteral("&&")));
        item->setCheckable(true);
        item->setActionGroup(group);
        item->setStatusTip(path);
        item->setData(path);
        if (onClick) QObject::connect(item, &QAction::triggered, &menu, [onClick, path] { onClick(path); });
    }
    // The placeholder is added only to a menu that has no items yet.
    if (files.isEmpty() && menu.actions().isEmpty()) {
        QAction *empty = menu.addAction(Msg("CKR_EmptyMenuCaption"));
        empty->setObjectName(QLatin1String(kEmptyItemName));
        empty->setEnabled(false);
    }
    return !files.isEmpty();
}

QString LanguageItemPath(const QAction &item) { return item.data().toString(); }

LanguagesMenu::LanguagesMenu(QMenu &menu, TkrSettings &settings, QString folder, QAction &customize,
                             std::function<void(const QString &)> switchLanguage)
    : QObject(&menu),
      m_menu(menu),
      m_settings(settings),
      m_folder(std::move(folder)),
      m_customize(customize),
      m_switch(std::move(switchLanguage)) {
    m_menu.setToolTipsVisible(false);
    connect(&m_menu, &QMenu::aboutToShow, this, &LanguagesMenu::Update);
}

void LanguagesMenu::Update() {
    // The build runs once, on the first opening, since each build appends its items again.
    if (!m_built) {
        BuildLanguageMenu(m_folder, m_menu, m_switch);
        m_menu.addSeparator();
        m_menu.addAction(&m_customize);
        m_built = true;
    }
    // Re-set at each opening so the placeholder follows the message texts currently in effect.
    if (QAction *empty = m_menu.findChild<QAction *>(QLatin1String(kEmptyItemName))) empty->setText(Msg("CKR_EmptyMenuCaption"));
    const QString current = m_settings.CurrentLanguage();
    for (QAction *item : m_menu.actions()) {
        if (!item->isCheckable()) continue;
        const QString path = LanguageItemPath(*item);
        // With no language stored, the item of english.ini is ticked; otherwise the item whose
        // path equals the stored one. Ticking one through the group unticks the others.
        if (current.isEmpty() ? IsBuiltInLanguageFile(path) : path == current) {
            item->setChecked(true);
            return;
        }
    }
    // The language in effect is not listed: no item is ticked.
    for (QAction *item : m_menu.actions())
        if (item->isChecked()) {
            // The group is made ExclusiveOptional first, since an Exclusive group keeps exactly
            // one item checked.
            if (item->actionGroup()) item->actionGroup()->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            item->setChecked(false);
        }
}

}  // namespace ondrel
