#pragma once

#include <QColor>
#include <QStringList>
#include <QValidator>
#include <QWidget>

namespace ondrel {

// The placeholders a translation service's address may hold, as the translation page lists them.
QString TranslationParameters();
// Whether a translation address holds one of the placeholders (letter case aside).
bool HasTranslationPlaceholder(const QString &address);

// An allowed site as typed: its host, in lower case.
QString AllowedSiteOf(const QString &text);

// Colour references are 0x00BBGGRR; a reference with the high bit set names a system colour.
QColor ColorOfRef(int ref, const QColor &system);
int RefOfColor(const QColor &color);

// The colour dialog's sixteen custom colours, "ColorA" to "ColorP", when none are stored.
QStringList DefaultCustomColors();

// A gesture field: letters other than U, D, L and R are refused; the rest is shown in upper case.
class GestureValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

// Three tabs drawn with the chosen colours: the active one and two inactive ones.
class TabColorPreview : public QWidget {
public:
    explicit TabColorPreview(QWidget *parent = nullptr);
    void setColors(bool systemColors, const QColor &active, const QColor &activeText, const QColor &inactive,
                   const QColor &inactiveText);
    void setCaptions(const QString &active, const QString &inactive);
    int activeTab() const { return m_active; }
    QSize sizeHint() const override { return {300, 30}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool m_system = false;
    QColor m_activeColor, m_activeText, m_inactiveColor, m_inactiveText;
    QString m_activeCaption, m_inactiveCaption;
    int m_active = 0;
};

// A small drawing of the window in one of its two interfaces (child windows or tabs).
QPixmap InterfacePicture(bool childWindows);

}  // namespace ondrel
