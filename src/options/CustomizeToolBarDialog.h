#pragma once

#include "i18n/TkrTrans.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QLabel;
class QPushButton;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace ondrel {

class ButtonList;
class TkrSettings;

// Chooses which buttons the window's button bars show, and in which order. Every change is
// applied to the bar at once; "Close" stores the layouts, which the next start loads.
class TFrmCustomizeToolBar : public QDialog, public TranslationExtras {
    Q_OBJECT
public:
    static inline const QString kSeparatorText = QStringLiteral("_____");

    explicit TFrmCustomizeToolBar(TkrSettings &settings, QWidget *parent = nullptr);

    // Adds a bar under its caption; the first bar's buttons are listed.
    void AddBar(QToolBar *bar, const QString &caption);
    QToolBar *CurrentBar() const { return m_current; }
    // Puts the row at a new place (a drop onto another row, the up-down control) and applies it.
    void MoveRow(int from, int to);
    // Shows again, in their first order, the buttons that were shown when the window was set up.
    void Reset();
    // "Close": stores every bar's layout and closes.
    void CloseAndStore();

    void ApplyTranslationExtras(const TkrTrans &trans) override;

private:
    void listButtons(int barRow);
    void applyList();
    void updateUpDown();

    TkrSettings &m_settings;
    QList<QPointer<QToolBar>> m_bars;
    QPointer<QToolBar> m_current;
    QTreeWidget *m_barList;
    ButtonList *m_buttons;
    QLabel *m_barsHeading;
    QLabel *m_buttonsHeading;
    QPushButton *m_up;
    QPushButton *m_down;
    bool m_listing = false;
};

}  // namespace ondrel
