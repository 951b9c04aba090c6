// SPDX-License-Identifier: GPL-3.0-or-later
// The printer object: the printer and settings the print dialog chose, and one print job at a
// time on it.
//
// `Printer` is the library's global printer object, made and freed by ApplicationScope; the print
// dialog edits its settings, which stay for the next job. Printing goes to the CUPS printer chosen
// in the dialog or to a PDF file, each job on its own (see PrintJob). User-interface thread only.
#pragma once

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"

#include <memory>
#include <string>

namespace vcl {

class WSPrinter;
class WSPrintJob;

enum class TPrinterOrientation { poPortrait, poLandscape };
using enum TPrinterOrientation;

// Raised by the printer object, with a message for the user.
class EPrinter : public Exception {
public:
    using Exception::Exception;
};

class TPrinter : public TObject {
public:
    TPrinter();
    ~TPrinter() override;

    TPrinterOrientation Orientation() const;
    // Raises EPrinter while a job is printing.
    void SetOrientation(TPrinterOrientation orientation);
    // The printable area in device pixels (GetDeviceCaps HORZRES and VERTRES of Handle).
    int PageWidth() const;
    int PageHeight() const;
    // The job's title; empty leaves the printing system's default.
    const std::string& Title() const { return m_title; }
    void SetTitle(const std::string& title) { m_title = title; }
    bool Printing() const;

    // Starts a job of one document; raises EPrinter when one is printing already or when no job
    // can be started on the chosen printer.
    void BeginDoc();
    // Ends the job and sends it; raises EPrinter when none is printing or when the job could not
    // be printed, with the printer's or the file's name and the reason.
    void EndDoc();
    // Starts the next page; raises EPrinter when no job is printing.
    void NewPage();

    // The printer's device context: GetDeviceCaps at any time, drawing during a job (the job's
    // page then).
    HDC Handle() const;
    // Draws on the page of the job that is printing.
    TCanvas* Canvas();

    // The widget set's printer behind the object, for the print dialog. It asks the printing
    // system for its printers: made at the first use, not when the program starts.
    WSPrinter& nativePrinter() const;

private:
    mutable std::unique_ptr<WSPrinter> m_printer;
    std::unique_ptr<WSPrintJob> m_job;
    TCanvas m_canvas;
    std::string m_title;
};

extern TPrinter* Printer;

} // namespace vcl
