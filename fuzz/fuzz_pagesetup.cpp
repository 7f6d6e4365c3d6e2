// The page setup kept in the settings, as a damaged or edited settings file can hold it: three
// lines, the paper's key, the orientation's number and the margins. Whatever they say, the
// printer keeps a page it can print on.

#include "FuzzSupport.h"
#include "commands/PageSetupStore.h"
#include "platform/TextDecoding.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPrinter>

using namespace ondrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_pagesetup";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = QCoreApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    Q_UNUSED(app);

    const QStringList lines = decodeUtf8Exactly(fuzz::bytesOf(data, size)).split(QLatin1Char('\n'));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    ApplyPageSetup(lines.value(0), lines.value(1).toInt(), lines.value(2), printer);

    const QPageLayout layout = printer.pageLayout();
    fuzz::require(layout.isValid(), "the printer keeps a page");
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    fuzz::require(margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0 && margins.bottom() >= 0,
                  "no margin below nothing");
    fuzz::require(!layout.paintRect(QPageLayout::Millimeter).isEmpty(), "room left to print on");
    return 0;
}
