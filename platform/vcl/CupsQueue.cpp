// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/CupsQueue.h"

#include <algorithm>
#include <cups/cups.h>

namespace vcl {

namespace {

// Why the last request failed. When the server could not be reached, libcups reports an internal
// error with whatever errno held then; a connection of its own says what is wrong.
std::string lastFailure() {
    // The status is read before the probe, whose own connection attempt could replace it.
    const ipp_status_t status = cupsLastError();
    if (status == IPP_STATUS_ERROR_INTERNAL || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
        const std::string server = cupsServer();
        if (http_t* probe = httpConnect2(server.c_str(), ippPort(), nullptr, AF_UNSPEC,
                                         cupsEncryption(), 1, 5000, nullptr))
            httpClose(probe);
        else
            return "the print server at " +
                   (server.starts_with('/') ? server : server + ":" + std::to_string(ippPort())) +
                   " does not answer";
    }
    return cupsLastErrorString();
}

} // namespace

// Returns an empty string once the server has accepted the whole document, which does not mean it
// is printed; otherwise the reason for the failure.
std::string printOnCups(const std::string& queue, const std::string& title,
                        const CupsOptions& options, std::span<const char> pdf) {
    cups_option_t* list = nullptr;
    int count = 0;
    for (const auto& [name, value] : options)
        count = cupsAddOption(name.c_str(), value.c_str(), count, &list);
    const char* const name = title.empty() ? nullptr : title.c_str();

    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), name, count, list);
    cupsFreeOptions(count, list);
    if (job == 0)
        return lastFailure();
    // Callers pass lastFailure() as the argument, so the reason is fetched before the cancel
    // request overwrites libcups' last error.
    const auto cancel = [&](std::string why) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
        return why;
    };
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, name, CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE)
        return cancel(lastFailure());
    constexpr std::size_t piece = 64 * 1024;
    // 150000 bytes go out as 65536, 65536 and 18928. Empty data skips the loop and finishes an
    // empty document.
    for (std::size_t at = 0; at < pdf.size(); at += piece) {
        const std::size_t size = std::min(piece, pdf.size() - at);
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data() + at, size) !=
            HTTP_STATUS_CONTINUE) {
            // The reason is saved first because finishing the document sets a new last error.
            // Finishing also ends the open request, so that the cancel can use the same
            // connection.
            const std::string why = lastFailure();
            cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str());
            return cancel(why);
        }
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str()) != IPP_STATUS_OK)
        return cancel(lastFailure());
    return {};
}

} // namespace vcl
