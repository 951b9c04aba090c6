// SPDX-License-Identifier: GPL-3.0-or-later
// One print job of the printer object: its pages drawn by a PDF writer of its own into memory and,
// when it ends, the document put in the place of the chosen PDF file or sent to the chosen CUPS
// queue, a failure told with where it went and why.
//
// Every job starts afresh from the printer's settings, so that nothing of a job that failed
// carries over to the next one. User-interface thread only.
#pragma once

#include "platform/vcl/FileReplace.h"
#include "platform/vcl/WidgetSet.h"
#include "platform/vcl/qt/PageDeviceContext.h"

#include <QBuffer>
#include <QByteArray>
#include <QPdfWriter>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QPrinter;

namespace vcl::qt {

class PrintJob final : public WSPrintJob {
public:
    // Starts the document for what `printer` prints to, with its page layout and resolution;
    // raises EPrinter when it cannot be started (a PDF file that cannot be created, ...).
    PrintJob(const QPrinter& printer, const std::string& title);
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;
    // A job that did not end is dropped: nothing is printed and an older PDF file stays.
    ~PrintJob() override;

    PageDeviceContext& page() override { return m_page; }
    void newPage() override;
    void end() override;

private:
    QByteArray m_document;
    QBuffer m_buffer{&m_document};
    QPdfWriter m_writer{&m_buffer};
    PageDeviceContext m_page{m_writer};
    // A PDF file is created at the start, so that a file that cannot be written is told before
    // anything is drawn; a CUPS job is sent whole at the end.
    std::unique_ptr<ReplacementFile> m_file;
    std::string m_destination;
    std::string m_title;
    std::vector<std::pair<std::string, std::string>> m_options;
};

} // namespace vcl::qt
