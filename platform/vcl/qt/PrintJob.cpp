// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/qt/PrintJob.h"

#include "platform/vcl/CupsQueue.h"
#include "platform/vcl/Printers.h"

#include <QPrintEngine>
#include <QPrinter>

namespace vcl::qt {

namespace {

// The print dialog keeps the options it sets for a CUPS printer (pages per side, page set,
// banners, the printer's own options) in this property of the printer's engine, as name and
// value one after the other.
constexpr auto cupsOptionsProperty = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// What the job asks of the CUPS queue: the settings the dialog accepted for it.
CupsOptions jobOptions(const QPrinter& printer) {
    CupsOptions options;
    const QPageLayout layout = printer.pageLayout();
    options.emplace_back("media", layout.pageSize().key().toStdString());
    // A single copy sends neither option, so both are then left to the queue. Collation is settled
    // together with the count because it only matters from two copies up.
    if (printer.copyCount() > 1) {
        options.emplace_back("copies", std::to_string(printer.copyCount()));
        options.emplace_back("collate", printer.collateCopies() ? "true" : "false");
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        options.emplace_back("sides", "one-sided");
        break;
    case QPrinter::DuplexLongSide:
        options.emplace_back("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        options.emplace_back("sides", "two-sided-short-edge");
        break;
    case QPrinter::DuplexAuto:
        // Automatic duplex turns the sheet on its long side: the long edge for an upright page,
        // the short edge for a landscape one.
        options.emplace_back("sides", layout.orientation() == QPageLayout::Landscape
                                          ? "two-sided-short-edge"
                                          : "two-sided-long-edge");
        break;
    }
    if (printer.colorMode() == QPrinter::GrayScale)
        options.emplace_back("print-color-mode", "monochrome");
    const QStringList chosen = printer.printEngine()->property(cupsOptionsProperty).toStringList();
    // Names stand at even indexes and their values right after them. The bound i + 1 drops a last
    // name without a value: of five strings, the pairs at 0 and 2 are taken and the fifth is
    // skipped. A property that was never set gives an empty list and adds nothing.
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
        options.emplace_back(chosen[i].toStdString(), chosen[i + 1].toStdString());
    return options;
}

} // namespace

PrintJob::PrintJob(const QPrinter& printer, const std::string& title)
    : m_title(title) {
    // Only this branch creates m_file. For a queue it stays null, and end() tells the two kinds of
    // job apart by that.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        m_destination = printer.outputFileName().toStdString();
        try {
            m_file = std::make_unique<ReplacementFile>(m_destination);
        } catch (const EFCreateError&) {
            throw EPrinter("Cannot start printing on " + m_destination);
        }
    } else {
        // An instance of a queue ("queue/instance") prints on the queue.
        m_destination = printer.printerName().section(u'/', 0, 0).toStdString();
        m_options = jobOptions(printer);
    }
    // The writer gets all its settings before m_page.begin(), so that the first page already has
    // them.
    m_writer.setResolution(printer.resolution());
    m_writer.setPageLayout(printer.pageLayout());
    m_writer.setPdfVersion(printer.pdfVersion());
    m_writer.setCreator(printer.creator());
    m_writer.setTitle(QString::fromStdString(title));
    // The buffer is opened first, as the writer puts its output there. A throw from here skips the
    // destructor, but the members built so far, m_file among them, are still destroyed.
    if (!m_buffer.open(QIODevice::WriteOnly) || !m_page.begin())
        throw EPrinter("Cannot start printing on " + m_destination);
}

PrintJob::~PrintJob() {
    // Still active when end() was never reached. This finishes the document in memory only;
    // neither the commit nor the sending to the queue happens here.
    if (m_page.active())
        m_page.end();
}

void PrintJob::newPage() {
    m_writer.newPage();
}

void PrintJob::end() {
    // The document in m_document is complete only after this, so it comes before the bytes are
    // looked at.
    if (!m_page.end())
        throw EPrinter("The print job could not be completed on " + m_destination);
    m_buffer.close();
    // A view of m_document, not a copy: m_document must stay unchanged until the job has been
    // written or sent.
    const std::span<const char> pdf(m_document.constData(),
                                    static_cast<std::size_t>(m_document.size()));
    if (!m_file) {
        // An empty answer means success; other text is the reason, which goes into the message.
        const std::string why = printOnCups(m_destination, m_title, m_options, pdf);
        if (!why.empty())
            throw EPrinter("The print job could not be sent to " + m_destination + ": " + why);
        return;
    }
    // The commit runs only after a complete write, so a failed write does not replace the older
    // file. A false result and an EWriteError from the commit end in the same message below.
    bool written = m_file->write({reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size()});
    try {
        if (written)
            m_file->commit();
    } catch (const EWriteError&) {
        written = false;
    } catch (const EFCreateError&) {
        throw EPrinter("The print job could not be completed on " + m_destination +
                       ": the file could not be replaced");
    }
    if (!written)
        throw EPrinter("The print job could not be completed on " + m_destination +
                       ": the file could not be written (the disk may be full)");
}

} // namespace vcl::qt
