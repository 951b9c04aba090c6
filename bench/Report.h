// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark's output: one line per comparison with both figures, how many times the peer's
// speed ours reaches, and the target beside it. It reports; it never fails a run.
#pragma once

#include <optional>
#include <string>

namespace bench {

// A measured figure and who measured it. Empty when that side could not be measured; `why`
// then says what stopped it.
struct Figure {
    std::string who;
    std::optional<double> value;
    std::string why;
};

enum class Unit {
    Milliseconds,   // lower is better
    FramesPerSecond // higher is better
};

class Report {
public:
    // Prints "what: ours | peer | speed ratio (target)". The ratio is ours' speed over the
    // peer's (peer time / our time, or our rate / peer rate), so above 1 means faster; a target of
    // 0 means the comparison has none.
    void compare(const std::string& what, const Figure& ours, const Figure& peer, Unit unit,
                 double target = 0) const;
    void section(const std::string& title) const;
    void note(const std::string& text) const;
};

// `value` with `decimals` digits after the point.
std::string fixed(double value, int decimals);

// "12.3 ms", "240.1 fps", or the reason it is missing.
std::string formatFigure(const Figure& figure, Unit unit);

} // namespace bench
