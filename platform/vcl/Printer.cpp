// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Printers.h"
#include "platform/vcl/qt/PageDeviceContext.h"
#include "platform/vcl/qt/PrintJob.h"

#include <QPrinter>

namespace vcl {

TPrinter* Printer = nullptr;

TPrinter::TPrinter() = default;

// A job still printing is dropped with the object.
TPrinter::~TPrinter() = default;

QPrinter& TPrinter::qprinter() const {
    page();
    return *m_printer;
}

qt::PageDeviceContext& TPrinter::page() const {
    if (!m_dc) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_dc = std::make_unique<qt::PageDeviceContext>(*m_printer);
    }
    return *m_dc;
}

TCanvas* TPrinter::Canvas() {
    m_canvas.setHandle(Handle());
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
    return m_job != nullptr;
}

HDC TPrinter::Handle() const {
    if (m_job)
        return &m_job->page();
    return &page();
}

void TPrinter::BeginDoc() {
    if (Printing())
        throw EPrinter("Printing in progress");
    const QPrinter& printer = qprinter();
    if (printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName().isEmpty()
                                                      : !printer.isValid())
        throw EPrinter("There is no printer to print on: choose a printer or a PDF file");
    m_job = std::make_unique<PrintJob>(printer, m_title);
}

void TPrinter::EndDoc() {
    if (!Printing())
        throw EPrinter("Printer is not currently printing");
    // The job is over whether or not it could be delivered.
    const std::unique_ptr<PrintJob> job = std::move(m_job);
    m_canvas.setHandle(&page());
    job->end();
}

void TPrinter::NewPage() {
    if (!Printing())
        throw EPrinter("Printer is not currently printing");
    m_job->newPage();
}

} // namespace vcl
