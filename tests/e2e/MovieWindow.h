// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end fixture of the stepping, keyboard and memory tests: the real program with their
// movie, 15 frames of 160 x 121, uncompressed, opened through its own open dialog.
#pragma once

#include "tests/e2e/MovieProgram.h"

namespace e2e {

inline constexpr int lastFrame = 14;

class MovieWindow : public MovieProgram {
protected:
    MovieWindow()
        : MovieProgram("e2e_bgr24_160x121.avi", lastFrame) {}
};

} // namespace e2e
