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

// "left,top,right,bottom" in millimetres; nothing unless all four are numbers of 0 and more.
bool parseMargins(const QString &text, QMarginsF &margins) {
    const QStringList parts = text.split(kSeparator);
    if (parts.size() != 4) return false;
    double values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).trimmed().toDouble(&ok);
        if (!ok || values[i] < 0 || values[i] > 1000) return false;
    }
    margins = QMarginsF(values[0], values[1], values[2], values[3]);
    return true;
}

}  // namespace

void RestorePageSetup(const TkrSettings &settings, QPrinter &printer) {
    const QPageSize paper = paperOf(settings.PageSetup_Paper());
    if (paper.isValid()) printer.setPageSize(paper);
    const int orientation = settings.PageSetup_Orientation();
    if (orientation == QPageLayout::Portrait || orientation == QPageLayout::Landscape)
        printer.setPageOrientation(QPageLayout::Orientation(orientation));
    // Margins that do not fit the paper are refused by the printer.
    if (QMarginsF margins; parseMargins(settings.PageSetup_Margins(), margins))
        printer.setPageMargins(margins, QPageLayout::Millimeter);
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
