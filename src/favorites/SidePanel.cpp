#include "SidePanel.h"

#include "i18n/TkrTrans.h"
#include "settings/TkrSettings.h"

#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ondrel {

SidePanel::SidePanel(QWidget *parent) : QWidget(parent), m_sheets(new QTabWidget) {
    setObjectName(QStringLiteral("pnlMain_Left"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_sheets->setObjectName(QStringLiteral("pgcNavBar"));
    for (const char *name : {"tbsFavorites", "tbsSearch", "tbsHistory"}) {
        auto *sheet = new QWidget;
        sheet->setObjectName(QLatin1String(name));
        m_sheets->addTab(sheet, QString());
        ApplyBuiltInText(*sheet, QStringLiteral("FrmMain"));
    }
    layout->addWidget(m_sheets);
    connect(m_sheets, &QTabWidget::currentChanged, this, [this](int sheet) {
        if (isVisible()) Q_EMIT sheetShown(sheet);
    });
}

void SidePanel::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    Q_EMIT sheetShown(CurrentSheet());
}

QWidget *SidePanel::SheetWidget(int sheet) const { return m_sheets->widget(sheet); }

void SidePanel::ShowSheet(int sheet) {
    show();
    if (sheet >= 0 && sheet < m_sheets->count()) m_sheets->setCurrentIndex(sheet);
}

int SidePanel::CurrentSheet() const { return m_sheets->currentIndex(); }

int SidePanel::ApplyStored(const TkrSettings &settings) {
    setVisible(settings.NavigateBarVisible());
    const int sheet = settings.NavigateBarIdx();
    if (sheet >= 0 && sheet < m_sheets->count()) m_sheets->setCurrentIndex(sheet);
    return qMax(50, settings.NavigateBarWidth());
}

void SidePanel::Store(TkrSettings &settings) const {
    settings.SetNavigateBarVisible(!isHidden());
    settings.SetNavigateBarIdx(CurrentSheet());
    if (!isHidden() && width() > 0) settings.SetNavigateBarWidth(width());
}

}  // namespace ondrel
