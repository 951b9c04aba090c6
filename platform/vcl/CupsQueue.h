// SPDX-License-Identifier: GPL-3.0-or-later
// Sending a document to a queue of the CUPS printing system (the server in CUPS_SERVER or the
// system's), checking each step of the job.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vcl {

using CupsOptions = std::vector<std::pair<std::string, std::string>>;

// Prints the PDF document `pdf` on `queue` as one job titled `title` (the printing system's own
// title when empty) with `options`; empty once the server has taken the whole job, else the reason
// it gave (a queue that does not accept jobs, a server that is not there, ...). A job refused part
// way is cancelled.
std::string printOnCups(const std::string& queue, const std::string& title,
                        const CupsOptions& options, std::span<const char> pdf);

} // namespace vcl
