#include "PageSetupStore.h"

#include "settings/TkrSettings.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QStringList>

namespace ondrel {

namespace {

const QLatin1Char kSeparator(',');

// A standard paper by its key ("A4", "Letter"); nothing for another text.
QPageSize paperOf(const QString &key) {
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        const auto size = QPageSize::PageSizeId(id);
        if (size != QPageSize::Custom && QPageSize::key(size) == key) return QPageSize(size);
    }
    return QPageSize();
}

// "left,top,right,bottom" in millimetres; nothing unless all four are numbers from 0 to a metre.
bool parseMargins(const QString &text, QMarginsF &margins) {
    const QStringList parts = text.split(kSeparator);
    if (parts.size() != 4) return false;
    double values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).trimmed().toDouble(&ok);
        if (!ok || !(values[i] >= 0 && values[i] <= 1000)) return false;  // not a number fails too
    }
    margins = QMarginsF(values[0], values[1], values[2], values[3]);
    return true;
}

}  // namespace

void ApplyPageSetup(const QString &paper, int orientation, const QString &margins, QPrinter &printer) {
    const QPageSize size = paperOf(paper);
    if (size.isValid()) printer.setPageSize(size);
    if (orientation == QPageLayout::Portrait || orientation == QPageLayout::Landscape)
        printer.setPageOrientation(QPageLayout::Orientation(orientation));
    // Margins that do not fit the paper are refused by the printer; margins that leave nothing
    // to print on are refused here.
    QMarginsF values;
    if (!parseMargins(margins, values)) return;
    const QPageLayout before = printer.pageLayout();
    if (printer.setPageMargins(values, QPageLayout::Millimeter) && printer.pageLayout().paintRect().isEmpty())
        printer.setPageLayout(before);
}

void RestorePageSetup(const TkrSettings &settings, QPrinter &printer) {
    ApplyPageSetup(settings.PageSetup_Paper(), settings.PageSetup_Orientation(), settings.PageSetup_Margins(), printer);
}

void StorePageSetup(TkrSettings &settings, const QPrinter &printer) {
    const QPageLayout layout = printer.pageLayout();
    if (layout.pageSize().id() != QPageSize::Custom) settings.SetPageSetup_Paper(layout.pageSize().key());
    settings.SetPageSetup_Orientation(int(layout.orientation()));
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    QStringList parts;
    for (const double value : {margins.left(), margins.top(), margins.right(), margins.bottom()})
        parts << QString::number(value, 'f', 2);
    settings.SetPageSetup_Margins(parts.join(kSeparator));
}

}  // namespace ondrel
