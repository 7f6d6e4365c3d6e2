#include "QtWebEngine.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPageSetupDialog>
#include <QPaintEngine>
#include <QPrintPreviewDialog>
#include <QPrinter>

// Printing a page: to a printer, in a preview, and the page setup. Every page prints through
// one printer, so what the page setup or the print dialog chose holds for the next print or
// preview of any page.

namespace ondrel {

namespace {

// The program's printer; it goes with the application.
class SharedPrinter : public QObject {
public:
    using QObject::QObject;
    QPrinter printer{QPrinter::HighResolution};
};

// A print runs the event loop until the engine is done; a second one meanwhile is refused.
bool g_printing = false;

// Whether the printer writes a PDF file itself (not a preview, which draws into pictures).
bool writesPdfFile(QPrinter *target) {
    const QPaintEngine *engine = target->paintEngine();
    return target->outputFormat() == QPrinter::PdfFormat && !target->outputFileName().isEmpty() && engine &&
           engine->type() == QPaintEngine::Pdf;
}

// Whether the printer's margins leave room to print on: the engine's printing fails the
// program otherwise.
bool hasRoom(const QPrinter &printer) { return !printer.pageLayout().paintRect().isEmpty(); }

}  // namespace

QPrinter *QtWebEngine::printer() {
    static QPointer<SharedPrinter> shared;
    if (!shared) shared = new SharedPrinter(QCoreApplication::instance());
    return &shared->printer;
}

bool QtWebEngine::PrintTo(QPrinter *target) {
    if (!m_view || !target || !hasRoom(*target) || !HasDocument() || g_printing) return false;
    g_printing = true;
    QEventLoop loop;
    bool success = false;
    // Into a PDF file the engine writes the document itself, its text kept as text; a printer
    // and the preview get the pages drawn.
    if (writesPdfFile(target)) {
        const auto connection = connect(m_page, &QWebEnginePage::pdfPrintingFinished, &loop, [&](const QString &, bool ok) {
            success = ok;
            loop.quit();
        });
        m_page->printToPdf(target->outputFileName(), target->pageLayout(), target->pageRanges());
        loop.exec();
        disconnect(connection);
    } else {
        const auto connection = connect(m_view, &QWebEngineView::printFinished, &loop, [&](bool ok) {
            success = ok;
            loop.quit();
        });
        m_view->print(target);
        loop.exec();
        disconnect(connection);
    }
    g_printing = false;
    return success;
}

void QtWebEngine::ShowPrintPreview() {
    if (!m_view || !HasDocument() || g_printing) return;
    QPrintPreviewDialog dialog(printer(), m_view);
    dialog.setObjectName(QStringLiteral("PrintPreview"));
    // Large enough to read a page, within the window it opens over.
    if (const QWidget *window = m_view->window()) dialog.resize(window->size() * 9 / 10);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { PrintTo(p); });
    dialog.exec();
}

void QtWebEngine::ShowPageSetup() {
    // The page setup is the program's: it needs no document.
    const QPageLayout before = printer()->pageLayout();
    QPageSetupDialog dialog(printer(), widget());
    dialog.setObjectName(QStringLiteral("PageSetup"));
    dialog.exec();
    // The dialog takes margins that together are wider or higher than the paper.
    if (!hasRoom(*printer())) printer()->setPageLayout(before);
}

}  // namespace ondrel
