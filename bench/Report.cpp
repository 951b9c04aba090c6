// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/Report.h"

#include <cstdio>

namespace bench {

// Turns measured figures into aligned text lines on standard output. compare() formats both sides
// through formatFigure(), pads them into columns and adds a ratio only when both values exist and
// are above zero. Each printing method flushes, so its lines are out before a child process writes
// to the same terminal.
std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

namespace {

// Text at or over the width comes back whole, so a long figure shifts the columns instead of being
// cut.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

} // namespace

std::string formatFigure(const Figure& figure, Unit unit) {
    if (!figure.value)
        return figure.who + " n/a (" + figure.why + ")";
    const double v = *figure.value;
    if (unit == Unit::Milliseconds)
        return figure.who + " " + fixed(v, v < 10 ? 3 : 1) + " ms";
    return figure.who + " " + fixed(v, 1) + " fps";
}

void Report::compare(const std::string& what, const Figure& ours, const Figure& peer, Unit unit,
                     double target) const {
    std::string line = "  " + padded(what, 34) + padded(formatFigure(ours, unit), 34) + " | " +
                       padded(formatFigure(peer, unit), 44);
    if (ours.value && peer.value && *ours.value > 0 && *peer.value > 0) {
        const double ratio =
            unit == Unit::Milliseconds ? *peer.value / *ours.value : *ours.value / *peer.value;
        line += " | x" + fixed(ratio, 2);
        // The verdict uses the unrounded ratio: 0.996 against a target of 1.0 prints as x1.00 and
        // still counts as NOT met.
        if (target > 0)
            line += "  (target >= " + fixed(target, 1) +
                    "x: " + (ratio >= target ? "met" : "NOT met") + ")";
    } else {
        line += " | ratio n/a";
        if (target > 0)
            line += "  (target >= " + fixed(target, 1) + "x)";
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void Report::section(const std::string& title) const {
    std::printf("\n%s\n", title.c_str());
    std::fflush(stdout);
}

void Report::note(const std::string& text) const {
    std::printf("    %s\n", text.c_str());
    std::fflush(stdout);
}

} // namespace bench
