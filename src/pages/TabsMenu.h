#pragma once

#include <QHash>
#include <QIcon>
#include <QMenu>
#include <QPointer>

namespace ondrel {

// The Tabs menu: one owner-drawn entry per page with its state gauge, page icon and caption,
// the default entry in bold, entries that cannot be shown offline in grey and sleeping pages'
// entries faded and in italics. Below its anchor
// it is never taller than the monitor's bottom less 40 pixels; a longer list scrolls.
class TkrTabsMenu : public QMenu {
    Q_OBJECT
public:
    struct EntryLook {
        QIcon icon;
        int imageIndex = 0;
        bool availableOffline = true;
        bool asleep = false;  // the page sleeps: its icon and caption are faded
    };

    explicit TkrTabsMenu(QWidget *parent = nullptr);
    ~TkrTabsMenu() override;

    void setEntryLook(const QAction *entry, const EntryLook &look) { m_looks.insert(entry, look); }
    const EntryLook *entryLook(const QAction *entry) const;
    // The widget the menu opens below (its button); its height is limited from there.
    void setAnchor(QWidget *anchor) { m_anchor = anchor; }
    QWidget *anchor() const { return m_anchor; }
    // The tallest the menu may be when it opens at a screen position.
    static int HeightLimitBelow(const QPoint &globalTop, const QRect &monitor);
    // Where a menu of the given size opens for an anchor (screen coordinates): below its
    // bottom-left corner; at the monitor's right edge it ends at the anchor's right edge instead
    // and is shifted into the monitor; with too little room below it opens above the anchor.
    static QPoint PlaceAtAnchor(const QSize &menu, const QRect &anchor, const QRect &monitor);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void limitHeight();
    // The anchor's rectangle and its monitor's, in screen coordinates; false without an anchor.
    bool anchorPlace(QRect &anchor, QRect &monitor) const;

    QHash<const QAction *, EntryLook> m_looks;
    QPointer<QWidget> m_anchor;
};

}  // namespace ondrel
