// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Printers.h"
#include "platform/vcl/WidgetSet.h"

namespace vcl {

// Runs one print job at a time on a printer that is created when first needed. Whether m_job is
// set is the whole printing state: BeginDoc fills it, NewPage and EndDoc require it, and Handle
// gives the job's page while it exists and the printer's own context otherwise.
TPrinter* Printer = nullptr;

TPrinter::TPrinter() = default;

// A job still printing is dropped with the object.
TPrinter::~TPrinter() = default;

WSPrinter& TPrinter::nativePrinter() const {
    if (!m_printer)
        m_printer = widgetSet().createPrinter();
    return *m_printer;
}

TCanvas* TPrinter::Canvas() {
    // Set on every call, because the handle changes when a job starts or ends.
    m_canvas.setHandle(Handle());
    return &m_canvas;
}

TPrinterOrientation TPrinter::Orientation() const {
    return nativePrinter().landscape() ? poLandscape : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation orientation) {
    if (Printing())
        throw EPrinter("Printing in progress");
    nativePrinter().setLandscape(orientation == poLandscape);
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
    return &nativePrinter().deviceContext();
}

void TPrinter::BeginDoc() {
    if (Printing())
        throw EPrinter("Printing in progress");
    // If startJob throws, m_job stays empty and a later BeginDoc can try again.
    m_job = nativePrinter().startJob(m_title);
}

void TPrinter::EndDoc() {
    if (!Printing())
        throw EPrinter("Printer is not currently printing");
    // The job is over whether or not it could be delivered.
    const std::unique_ptr<WSPrintJob> job = std::move(m_job);
    // The page goes away with the local job, so the canvas must stop pointing at it first, even if
    // end throws.
    m_canvas.setHandle(&nativePrinter().deviceContext());
    job->end();
}

void TPrinter::NewPage() {
    if (!Printing())
        throw EPrinter("Printer is not currently printing");
    m_job->newPage();
}

} // namespace vcl
