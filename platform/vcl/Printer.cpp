/*
 * Runs one print job at a time on a QPrinter wrapped in a device context. Both are made together
 * by page() on first use, and the canvas, the page size and the orientation all reach them through
 * it. A job runs from BeginDoc through any NewPage calls to EndDoc. Whether one is open is read
 * from the device context, and calls that do not fit that state throw EPrinter.
 */
#include "platform/vcl/Printers.h"
#include "platform/win/PageDeviceContext.h"

#include <QPrinter>

namespace vcl {

TPrinter* Printer = nullptr;

TPrinter::TPrinter() = default;

TPrinter::~TPrinter() {
    // An unfinished job is aborted, not completed. If the printer was never used, Printing() is
    // false and m_printer is not touched.
    if (Printing())
        m_printer->abort();
}

QPrinter& TPrinter::qprinter() const {
    // Called for its side effect: it makes m_printer if there is none yet.
    page();
    return *m_printer;
}

win::PageDeviceContext& TPrinter::page() const {
    if (!m_dc) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The context is built on the printer, so the printer must come first. The member order in
        // the class also destroys the context before the printer.
        m_dc = std::make_unique<win::PageDeviceContext>(*m_printer);
    }
    return *m_dc;
}

TCanvas* TPrinter::Canvas() {
    m_canvas.setHandle(&page());
    return &m_canvas;
}

TPrinterOrientation TPrinter::Orientation() const {
    return qprinter().pageLayout().orientation() == QPageLayout::Landscape ? poLandscape
                                                                           : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation orientation) {
    if (Printing())
        throw EPrinter("Printing in progress");
    qprinter().setPageOrientation(orientation == poLandscape ? QPageLayout::Landscape
                                                             : QPageLayout::Portrait);
}

int TPrinter::PageWidth() const {
    return GetDeviceCaps(Handle(), HORZRES);
}

int TPrinter::PageHeight() const {
    return GetDeviceCaps(Handle(), VERTRES);
}

bool TPrinter::Printing() const {
    // Tests m_dc directly instead of calling page(), so that asking does not create the printer.
    return m_dc && m_dc->active();
}

HDC TPrinter::Handle() const {
    return &page();
}

namespace {

bool printsToFile(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat;
}

// The printer's name, or the PDF file's.
std::string destination(const QPrinter& printer) {
    return (printsToFile(printer) ? printer.outputFileName() : printer.printerName()).toStdString();
}

} // namespace

void TPrinter::BeginDoc() {
    if (Printing())
        throw EPrinter("Printing in progress");
    const QPrinter& printer = qprinter();
    // A PDF job needs only a file name, while a real printer must be valid. This runs before the
    // job starts, so a failure leaves no job open.
    if (printsToFile(printer) ? printer.outputFileName().isEmpty() : !printer.isValid())
        throw EPrinter("There is no printer to print on: choose a printer or a PDF file");
    // The name has to be set before begin() starts the job.
    m_printer->setDocName(QString::fromStdString(m_title));
    if (!page().begin())
        throw EPrinter("Cannot start printing on " + destination(printer));
}

void TPrinter::EndDoc() {
    if (!Printing())
        throw EPrinter("Printer is not currently printing");
    if (!m_dc->end())
        throw EPrinter("The print job could not be completed on " + destination(*m_printer));
}

void TPrinter::NewPage() {
    if (!Printing())
        throw EPrinter("Printer is not currently printing");
    m_printer->newPage();
}

} // namespace vcl
