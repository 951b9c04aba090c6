// SPDX-License-Identifier: GPL-3.0-or-later
// The printer object pointed at a PDF file, as if chosen in the print dialog, for as long as the
// object lives; then at no file again.
#pragma once

#include "platform/vcl/Printers.h"
#include "platform/vcl/qt/QtPrinter.h"

#include <QPrinter>
#include <string>

namespace movietest {

class PdfPrinting {
public:
    explicit PdfPrinting(const std::string& pdf) {
        QPrinter& printer = vcl::qt::qprinterOf(*vcl::Printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
    }
    PdfPrinting(const PdfPrinting&) = delete;
    PdfPrinting& operator=(const PdfPrinting&) = delete;
    ~PdfPrinting() { vcl::qt::qprinterOf(*vcl::Printer).setOutputFileName({}); }
};

} // namespace movietest
