// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled into each executable that links e2esupport, with that executable's definitions.
#include "tests/e2e/ProgramUnderTest.h"

namespace e2e {

const char* programUnderTest() {
    return STILLPICK_PROGRAM;
}

const char* pictureFolder() {
    return STILLPICK_E2E_OUTPUT_DIR;
}

} // namespace e2e
