// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/qt/QtPrinter.h"

#include "platform/vcl/qt/PrintJob.h"

namespace vcl::qt {

// Reads and sets the page orientation on the printer object's own QPrinter, and starts print jobs
// on it once the output has somewhere to go.
QtPrinter::QtPrinter() = default;

bool QtPrinter::landscape() const {
    return m_printer.pageLayout().orientation() == QPageLayout::Landscape;
}

void QtPrinter::setLandscape(bool landscape) {
    m_printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

std::unique_ptr<WSPrintJob> QtPrinter::startJob(const std::string& title) {
    // Only the test for the chosen output runs: a PDF job needs a file name, any other job a valid
    // printer.
    if (m_printer.outputFormat() == QPrinter::PdfFormat ? m_printer.outputFileName().isEmpty()
                                                        : !m_printer.isValid())
        throw EPrinter("There is no printer to print on: choose a printer or a PDF file");
    return std::make_unique<PrintJob>(m_printer, title);
}

QPrinter& qprinterOf(const TPrinter& printer) {
    return dynamic_cast<QtPrinter&>(printer.nativePrinter()).printer();
}

} // namespace vcl::qt
