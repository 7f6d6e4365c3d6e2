// The address bar's suggestion rows: which runs are marked, how long texts are elided, and what
// a row looks like when drawn.

#include "nav/SuggestionDelegate.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QTest>

using namespace ondrel;
using Range = SuggestionDelegate::Range;

// SuggestionDelegate is checked in three layers. MarkedRanges finds the spans that typed words
// cover in a text. LayOut elides a title and an address to a pixel width using the given font
// metrics and carries the marked spans into the shortened texts. paint draws a row into an image,
// which is then measured by counting dark pixels. The QTest toString specialization and the marked
// helper turn ranges back into readable text so that failed comparisons show what went wrong.
Q_DECLARE_METATYPE(QList<Range>)

namespace QTest {
// Lets QCOMPARE print a range list on failure, e.g. {{0,4},{10,4}} prints as "(0,4)(10,4)". QTest
// frees the result with delete[], which is why qstrdup allocates it.
template <>
char *toString(const QList<Range> &ranges) {
    QByteArray text;
    for (const Range &r : ranges) text += '(' + QByteArray::number(r.start) + ',' + QByteArray::number(r.length) + ')';
    return qstrdup(text.constData());
}
}  // namespace QTest

class SuggestionDelegateTest : public QObject {
    Q_OBJECT

    static QString marked(const SuggestionDelegate::Line &line) {
        QStringList runs;
        // Joins the marked substrings with '|', e.g. "tomato soup" with {0,6} and {7,4} gives
        // "tomato|soup".
        for (const Range &r : line.marked) runs << line.text.mid(r.start, r.length);
        return runs.join(QLatin1Char('|'));
    }

private Q_SLOTS:
    void markedRanges_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QList<Range>>("expected");
        // A word matches only at a word start, ignoring case: "wea" hits "Weather" at 7, but not
        // the middle of "sweater", whose only hit is at 8 in the next row.
        QTest::newRow("word start, any case") << "Berlin Weather Forecast" << QStringList{"wea"} << QList<Range>{{7, 3}};
        QTest::newRow("not inside a word") << "sweater weather" << QStringList{"wea"} << QList<Range>{{8, 3}};
        QTest::newRow("every occurrence") << "news.test/news" << QStringList{"news"} << QList<Range>{{0, 4}, {10, 4}};
        QTest::newRow("two words in order") << "tomato soup recipe" << QStringList{"soup", "tomato"}
                                            << QList<Range>{{0, 6}, {7, 4}};
        // "fore" covers {0,4} and "forec" covers {0,5}. Overlapping spans are merged into one
        // range, {0,5}.
        QTest::newRow("overlapping words merge") << "forecast" << QStringList{"fore", "forec"} << QList<Range>{{0, 5}};
        // A word that starts with punctuation may match in the middle of a word: ".html" is found
        // at 8.
        QTest::newRow("punctuation matches anywhere") << "a.test/x.html" << QStringList{".html"} << QList<Range>{{8, 5}};
        QTest::newRow("no match") << "example" << QStringList{"zzz"} << QList<Range>{};
        QTest::newRow("no words") << "example" << QStringList{} << QList<Range>{};
    }
    void markedRanges() {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QFETCH(QList<Range>, expected);
        QCOMPARE(SuggestionDelegate::MarkedRanges(text, words), expected);
    }

    // At 600 pixels both texts fit whole, and each one keeps its mark on "news".
    void shortTextsStayWhole() {
        QFont bold = QApplication::font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        const auto row = SuggestionDelegate::LayOut(QStringLiteral("World news"), QStringLiteral("https://news.test/"),
                                                    {QStringLiteral("news")}, metrics, 600);
        QCOMPARE(row.title.text, QStringLiteral("World news"));
        QCOMPARE(row.url.text, QStringLiteral("https://news.test/"));
        QCOMPARE(marked(row.title), QStringLiteral("news"));
        QCOMPARE(marked(row.url), QStringLiteral("news"));
    }

    void longTextsAreElidedToFitTheRow_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 500;
        QTest::newRow("narrow") << 260;
        // Only 40 pixels, so one text or both may be emptied entirely, which the checks below
        // allow.
        QTest::newRow("tiny") << 40;
    }
    void longTextsAreElidedToFitTheRow() {
        QFETCH(int, width);
        QFont bold = QApplication::font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        const QString title =
            QStringLiteral("Weather in Berlin: the forecast for the next fourteen days, hour by hour, with maps");
        const QString url =
            QStringLiteral("https://www.weather.test/forecast/europe/germany/berlin/14-days/hourly?units=metric&lang=en");
        const auto row = SuggestionDelegate::LayOut(title, url, {QStringLiteral("weather")}, metrics, width);
        const QChar ellipsis(0x2026);
        QVERIFY2(row.title.text.endsWith(ellipsis) || row.title.text.isEmpty(), qPrintable(row.title.text));
        QVERIFY2(row.url.text.endsWith(ellipsis) || row.url.text.isEmpty(), qPrintable(row.url.text));
        const int used =
            metrics.horizontalAdvance(row.title.text) + SuggestionDelegate::kGap + metrics.horizontalAdvance(row.url.text);
        // kGap is added to the limit because it is counted even when one text is empty. At width
        // 40 with an empty title, this still limits the address to 40 pixels.
        QVERIFY2(used <= width + SuggestionDelegate::kGap, qPrintable(QString::number(used)));
        // Both still say something when there is room.
        if (width >= 260) {
            QVERIFY(row.title.text.size() > 10);
            QVERIFY(row.url.text.size() > 10);
            QVERIFY(row.title.text.startsWith(QStringLiteral("Weather")));
            QCOMPARE(marked(row.title), QStringLiteral("Weather"));
            QVERIFY2(row.url.text.startsWith(QStringLiteral("https://www.")), qPrintable(row.url.text));
        }
    }

    void addressWithoutTitleGetsTheWholeRow() {
        QFont bold = QApplication::font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        const QString url = QStringLiteral("https://example.test/") + QString(200, QLatin1Char('x'));
        // With no title, no gap is charged, and the address may use all 300 pixels.
        const auto row = SuggestionDelegate::LayOut(QString(), url, {}, metrics, 300);
        QVERIFY(row.title.text.isEmpty());
        QVERIFY(row.url.text.contains(QChar(0x2026)));
        QVERIFY(metrics.horizontalAdvance(row.url.text) <= 300);
        QVERIFY(row.url.text.startsWith(QStringLiteral("https://example")));
    }

    void drawnRowStaysInsideItsRectangleAndMarksInBold() {
        // The same row drawn with and without a typed word: only the marked one has more ink,
        // and nothing is drawn right of the row.
        QListWidget list;
        list.setFixedWidth(300);
        auto *delegate = new SuggestionDelegate(&list);
        list.setItemDelegate(delegate);
        auto *item = new QListWidgetItem(QStringLiteral("Berlin weather, a title too long for the row to hold"));
        item->setData(SuggestionDelegate::kTitleRole, QStringLiteral("Berlin weather, a title too long for the row to hold"));
        item->setData(SuggestionDelegate::kUrlRole, QStringLiteral("https://www.weather.test/berlin/very/long/path/of/the/page"));
        list.addItem(item);
        const auto draw = [&](const QString &typed) {
            delegate->setWords(typed);
            QStyleOptionViewItem option;
            option.initFrom(&list);
            option.rect = QRect(0, 0, 300, delegate->sizeHint(option, list.model()->index(0, 0)).height());
            // The image is 100 pixels wider than the row's rectangle, so any drawing past the
            // rectangle shows up in columns 300 to 399.
            QImage image(400, option.rect.height(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            delegate->paint(&painter, option, list.model()->index(0, 0));
            return image;
        };
        // Counts pixels darker than grey 160 in the column range [from, to).
        const auto ink = [](const QImage &image, int from, int to) {
            int dark = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = from; x < to; ++x) dark += qGray(image.pixel(x, y)) < 160;
            return dark;
        };
        const QImage plain = draw(QString());
        const QImage marked = draw(QStringLiteral("weather"));
        QVERIFY(ink(plain, 0, 300) > 50);
        // Marked runs are drawn in bold, so the same row with the typed word has more dark pixels.
        QVERIFY(ink(marked, 0, 300) > ink(plain, 0, 300));
        QCOMPARE(ink(plain, 300, 400), 0);
        QCOMPARE(ink(marked, 300, 400), 0);
    }
};

ONDREL_TEST_MAIN(SuggestionDelegateTest)
#include "tst_suggestion_delegate.moc"
