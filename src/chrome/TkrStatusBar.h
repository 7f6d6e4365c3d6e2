#pragma once

#include <QIcon>
#include <QLabel>
#include <QStatusBar>

#include <array>

namespace ondrel {

// A panel of the status bar that draws an icon and a text: the icon at the left edge (or
// centred when the panel has no text), the text beside it, single line and vertically centred,
// on an optional fill.
class StatusPanel : public QLabel {
    Q_OBJECT
public:
    StatusPanel(const QString &name, int width, QWidget *parent = nullptr);

    void setLook(const QIcon &icon, const QString &text, const QColor &fill = QColor(), const QColor &textColor = QColor());
    QIcon icon() const { return m_icon; }
    QColor fill() const { return m_fill; }
    // Where the icon and the text begin, in pixels from the panel's left edge.
    void setOffsets(int iconLeft, int textLeft);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_width;
    QIcon m_icon;
    QColor m_fill;
    QColor m_textColor;
    int m_iconLeft = 0;
    int m_textLeft = 20;
};

// The main window's status bar: eight panels, left to right the status text (the bar's own
// message, drawn with an icon), progress, page count, connection, privacy, encryption, security
// zone and the holder of the window-arrangement buttons. Double clicks and right-button
// releases are reported with the panel under the pointer.
class TkrStatusBar : public QStatusBar {
    Q_OBJECT
public:
    enum Panel { StatusText, Progress, PageCount, Connection, Privacy, Encryption, Zone, Buttons, PanelCount };

    explicit TkrStatusBar(QWidget *parent = nullptr);

    // The widget of a panel (none for the status text, which the bar draws itself).
    QWidget *panel(int index) const { return index > 0 && index < PanelCount ? m_panels[size_t(index)] : nullptr; }
    StatusPanel *drawnPanel(int index) const { return qobject_cast<StatusPanel *>(panel(index)); }
    // The panel's span on the bar; for the status text, from the bar's left to the next panel.
    QRect PanelRect(int index) const;
    // The panel under a point of the bar; -1 when none.
    int PanelAt(const QPoint &position) const;
    // Whether the status text is drawn as an address that cannot be reached now (grey, bold).
    void setStatusTextUnavailable(bool unavailable);
    bool statusTextUnavailable() const { return m_unavailable; }

Q_SIGNALS:
    void panelDoubleClicked(int panel);
    void panelRightClicked(int panel, const QPoint &globalPosition);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::array<QWidget *, PanelCount> m_panels{};
    QIcon m_statusIcon;
    bool m_unavailable = false;
};

}  // namespace ondrel
