/*
 * Builds the side panel as a tab widget with three sheets and a corner strip of close buttons, of
 * which only the current sheet's button is visible. Showing, hiding and switching tabs each emit
 * stateChanged. sheetShown is emitted only when a sheet is actually in view: on a tab change while
 * the panel is visible, or when the panel is shown. That lets listeners fill a sheet only once it
 * is seen. ToggleSheet and ShowSheet drive visibility and the current tab, and ApplyStored and
 * Store carry visibility, sheet index and width to and from the settings.
 */
#include "SidePanel.h"

#include "i18n/TkrTrans.h"
#include "settings/TkrSettings.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ondrel {

SidePanel::SidePanel(QWidget *parent) : QWidget(parent), m_sheets(new QTabWidget) {
    setObjectName(QStringLiteral("pnlMain_Left"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_sheets->setObjectName(QStringLiteral("pgcNavBar"));
    // Sheets are added in the order of the Sheet enum (Favorites 0, Search 1, History 2). The
    // close buttons below follow the same order, so m_closeButtons[i] belongs to sheet i.
    for (const char *name : {"tbsFavorites", "tbsSearch", "tbsHistory"}) {
        auto *sheet = new QWidget;
        sheet->setObjectName(QLatin1String(name));
        m_sheets->addTab(sheet, QString());
        ApplyBuiltInText(*sheet, QStringLiteral("FrmMain"));
    }
    layout->addWidget(m_sheets);
    // Each sheet's close button hides the panel; the corner shows the current sheet's.
    auto *corner = new QWidget;
    auto *cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(0, 0, 2, 0);
    for (const char *name : {"sbClose_Favorite", "sbClose_Search", "sbClose_History"}) {
        auto *close = new QToolButton;
        close->setObjectName(QLatin1String(name));
        close->setAutoRaise(true);
        close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
        close->setIconSize(QSize(12, 12));
        ApplyBuiltInText(*close, QStringLiteral("FrmMain"));
        // Hiding goes through hideEvent, which emits stateChanged, so closing from a button
        // updates the commands' checks like any other hide.
        connect(close, &QToolButton::clicked, this, &QWidget::hide);
        cornerLayout->addWidget(close);
        m_closeButtons << close;
    }
    m_sheets->setCornerWidget(corner, Qt::TopRightCorner);
    // Shows only the button at the sheet's index; an index outside the list hides every button.
    const auto showCloseButton = [this](int sheet) {
        for (int i = 0; i < m_closeButtons.size(); ++i) m_closeButtons[i]->setVisible(i == sheet);
    };
    // Run once here because the first addTab already changed the current index before this
    // connection existed.
    showCloseButton(m_sheets->currentIndex());
    connect(m_sheets, &QTabWidget::currentChanged, this, [this, showCloseButton](int sheet) {
        showCloseButton(sheet);
        // A tab switch while the panel is hidden does not count as a sheet coming into view;
        // showEvent reports the sheet when the panel appears.
        if (isVisible()) Q_EMIT sheetShown(sheet);
        Q_EMIT stateChanged();
    });
}

void SidePanel::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    Q_EMIT stateChanged();
}

void SidePanel::ToggleSheet(int sheet) {
    // An out-of-range sheet is ignored, so a bad index neither shows nor hides the panel.
    if (sheet < 0 || sheet >= m_sheets->count()) return;
    // The index is set before show(), so the switch happens while hidden and sheetShown fires
    // once, from showEvent. A visible panel already on this sheet hides instead, e.g.
    // ToggleSheet(2) while sheet 2 shows, and then skips focusing.
    if (isHidden()) {
        m_sheets->setCurrentIndex(sheet);
        show();
    } else if (CurrentSheet() == sheet) {
        hide();
        return;
    } else {
        m_sheets->setCurrentIndex(sheet);
    }
    focusSheet();
}

void SidePanel::focusSheet() {
    // The sheet's tree, search list or web view: its first control that takes the focus.
    QWidget *sheet = m_sheets->currentWidget();
    if (!sheet) return;
    // Takes the first descendant that would be visible with the sheet and accepts tab or click
    // focus. Tool buttons are passed over so the focus lands on the sheet's content, not on a
    // button.
    for (QWidget *child : sheet->findChildren<QWidget *>())
        if (child->isVisibleTo(sheet) && child->focusPolicy() & Qt::StrongFocus && !qobject_cast<QToolButton *>(child)) {
            child->setFocus(Qt::OtherFocusReason);
            return;
        }
}

void SidePanel::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Reports the current sheet on every show, pairing with the tab handler that stays silent
    // while the panel is hidden.
    Q_EMIT sheetShown(CurrentSheet());
    Q_EMIT stateChanged();
}

QWidget *SidePanel::SheetWidget(int sheet) const { return m_sheets->widget(sheet); }

void SidePanel::ShowSheet(int sheet) {
    // The panel is shown even when the sheet is out of range; it then keeps its current sheet.
    show();
    if (sheet >= 0 && sheet < m_sheets->count()) m_sheets->setCurrentIndex(sheet);
}

int SidePanel::CurrentSheet() const { return m_sheets->currentIndex(); }

int SidePanel::ApplyStored(const TkrSettings &settings) {
    setVisible(settings.NavigateBarVisible());
    const int sheet = settings.NavigateBarIdx();
    // A stored index outside the sheets leaves the current sheet as it is.
    if (sheet >= 0 && sheet < m_sheets->count()) m_sheets->setCurrentIndex(sheet);
    // The width is not applied here but returned, floored at 50: a stored 0 or -1 gives 50, a
    // stored 220 gives 220.
    return qMax(50, settings.NavigateBarWidth());
}

void SidePanel::Store(TkrSettings &settings) const {
    settings.SetNavigateBarVisible(!isHidden());
    settings.SetNavigateBarIdx(CurrentSheet());
    // The width is saved only while the panel is shown with a real width, so a hidden panel keeps
    // the last useful width in the settings.
    if (!isHidden() && width() > 0) settings.SetNavigateBarWidth(width());
}

}  // namespace ondrel
