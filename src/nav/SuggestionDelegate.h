#pragma once

#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>

class QFontMetrics;

namespace ondrel {

// Draws a row of the address bar's suggestions on one line: the icon, the page's title and
// its address in a quieter colour, each elided to the room it gets, the typed words in bold.
class SuggestionDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kUrlRole = Qt::UserRole;
    static constexpr int kTitleRole = Qt::UserRole + 2;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The words typed, which are marked where a word of the row begins with them.
    void setWords(const QString &typed);

    // A run of characters to mark: start and length.
    struct Range {
        qsizetype start = 0;
        qsizetype length = 0;
        bool operator==(const Range &) const = default;
    };
    // Where the words occur at the start of a word of the text (anywhere for a word that begins
    // with punctuation), without regard to case; in order, not overlapping.
    static QList<Range> MarkedRanges(const QString &text, const QStringList &words);

    struct Line {
        QString text;  // elided to fit
        QList<Range> marked;
    };
    struct Row {
        Line title;
        Line url;
    };
    // The row's texts in `width` pixels: the title takes what it needs up to half (more when
    // the address is short), the address the rest; `bold` measures the marked font, so nothing drawn overflows.
    static Row LayOut(const QString &title, const QString &url, const QStringList &words, const QFontMetrics &bold, int width);
    static constexpr int kGap = 16;  // between the title and the address

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QStringList m_words;
};

}  // namespace ondrel
