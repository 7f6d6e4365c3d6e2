/*
 * Sets up a PageSleepPolicy for the window's pages and tells it when either delay setting changes.
 * Also adds a checkable keep-awake action to the tab menu, which acts on the active page, and
 * keeps its check mark in step with the active record. Close() destroys the policy.
 */
#include "PageSleepPart.h"

#include "PageArea.h"
#include "PageSleepPolicy.h"
#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "i18n/TkrTrans.h"
#include "settings/TkrSettings.h"

#include <QAction>
#include <QMainWindow>

#include <algorithm>

namespace ondrel {

PageSleepPart::PageSleepPart() = default;
PageSleepPart::~PageSleepPart() = default;

void PageSleepPart::Created(WindowContext &context) {
    m_settings = &context.settings;
    m_pages = &context.pages;
    TkrSettings *settings = m_settings;
    // The delay source captures the settings pointer rather than this, and it reads both settings
    // again on each call.
    m_policy = std::make_unique<PageSleepPolicy>(m_pages->model(), [settings] {
        // Negative values count as never, and no delay is longer than a year.
        const auto millis = [](int seconds) { return qint64(std::clamp(seconds, 0, 366 * 24 * 3600)) * 1000; };
        return PageSleepPolicy::Delays{millis(settings->PageFreezeDelay()), millis(settings->PageDiscardDelay())};
    });
    connect(settings, &TkrSettings::settingChanged, this, [this](const QString &, const QString &name) {
        // Other settings are ignored; a delay change lets the policy schedule with the new values.
        if (name == QLatin1String("PageFreezeDelay") || name == QLatin1String("PageDiscardDelay")) m_policy->delaysChanged();
    });

    auto *keep = new QAction(&context.window);
    keep->setObjectName(QStringLiteral("actTab_KeepAwake"));
    ApplyBuiltInText(*keep, QStringLiteral("FrmMain"));
    keep->setCheckable(true);
    connect(keep, &QAction::triggered, this, [this](bool checked) {
        const int index = m_pages->ActivePageIndex();
        // With no active page (index -1) the click changes nothing.
        if (index >= 0) m_policy->setKeepAwake(index, checked);
    });
    context.window.addAction(keep);
    context.commands.Register(keep);
    m_keepAwake = keep;
    context.menus.Add(QStringLiteral("pmTab"), {keep->objectName()}, MenuTable::After(QStringLiteral("actOther_LockCurrentTab")));

    connect(m_pages, &PageArea::activePageChanged, this, &PageSleepPart::showActivePageChoice);
    connect(&m_pages->model(), &PageListModel::changed, this, [this](const PageChange &change) {
        // Re-syncs when a page is activated or a sleep field changes, so the check follows changes
        // made elsewhere.
        if (change.kind == PageChange::Activated || change.fields & PageChange::Sleep) showActivePageChoice();
    });
    showActivePageChoice();
}

void PageSleepPart::showActivePageChoice() {
    // The QPointer is null once the action is destroyed along with the window.
    if (!m_keepAwake) return;
    const TPageRec *record = m_pages->PageAt(m_pages->ActivePageIndex());
    m_keepAwake->setEnabled(record != nullptr);
    // Without an active record the action is both disabled and unchecked.
    m_keepAwake->setChecked(record && record->keepAwake);
}

void PageSleepPart::Close(WindowContext &) {
    // The pages close after the parts: nothing is put to sleep meanwhile.
    m_policy.reset();
}

}  // namespace ondrel
