#include "QtWebEngine.h"

#include <QEventLoop>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

// Printing a page: to a printer, in a preview, and the page setup, all with one printer per page.

namespace ondrel {

QPrinter *QtWebEngine::printer() {
    if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return m_printer.get();
}

bool QtWebEngine::PrintTo(QPrinter *target) {
    if (!m_view || !HasDocument()) return false;
    QEventLoop loop;
    bool success = false;
    // Into a PDF file the engine writes the document itself, its text kept as text; a printer
    // gets the pages drawn.
    if (target->outputFormat() == QPrinter::PdfFormat && !target->outputFileName().isEmpty()) {
        const auto connection = connect(m_page, &QWebEnginePage::pdfPrintingFinished, &loop, [&](const QString &, bool ok) {
            success = ok;
            loop.quit();
        });
        m_page->printToPdf(target->outputFileName(), target->pageLayout(), target->pageRanges());
        loop.exec();
        disconnect(connection);
        return success;
    }
    const auto connection = connect(m_view, &QWebEngineView::printFinished, &loop, [&](bool ok) {
        success = ok;
        loop.quit();
    });
    m_view->print(target);
    loop.exec();
    disconnect(connection);
    return success;
}

void QtWebEngine::ShowPrintPreview() {
    if (!HasDocument()) return;
    QPrintPreviewDialog dialog(printer(), m_view);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { PrintTo(p); });
    dialog.exec();
}

void QtWebEngine::ShowPageSetup() {
    QPageSetupDialog dialog(printer(), m_view);
    dialog.exec();
}

}  // namespace ondrel
