// SPDX-License-Identifier: GPL-3.0-or-later
// The real program in this process for the benchmarks that drive it: Qt's offscreen platform, the
// toolkit's application object, and the main form with a movie opened through its open command.
// User-interface thread only.
#pragma once

#include "app/Unit1.h"
#include "bench/StepButtonsBench.h"
#include "platform/vcl/Forms.h"
#include "tests/support/FreeComponent.h"

#include <memory>
#include <string>

namespace bench {

struct OffscreenPlatform {
    OffscreenPlatform();
};

// The Qt application and the library's globals, for the benchmark that makes it only: the
// benchmarks before it measure the AVIFile layer without Qt in the process.
class OffscreenApplication {
public:
    OffscreenApplication();

private:
    OffscreenPlatform m_platform;
    int m_argc = 1;
    char m_name[16] = "stillpick_bench";
    char* m_argv[2] = {m_name, nullptr};
    vcl::ApplicationScope m_scope;
};

// The frame number the form's readout shows.
int readoutFrame(const TExtractWnd& form);

// The main form as the program shows it, with `path` opened through its open command. Throws
// std::runtime_error when the form reports that it could not open the movie.
class Program {
public:
    explicit Program(const std::string& path);

    TExtractWnd& form() { return *m_form; }

    // Presses `button` with the mouse and holds it; the release is delivered from inside the
    // stepping loop's message handling once the readout shows `releaseAt`, so that the pass
    // handling it steps once more. After its first step the loop waits for the desktop's
    // press-and-hold delay; held stepping is timed from the moment the readout shows the second
    // step until the loop has ended, and counted in the frames stepped meanwhile.
    HoldRun hold(TABitbtn& button, int releaseAt);

private:
    std::unique_ptr<TExtractWnd, testsupport::FreeComponent> m_form;
};

} // namespace bench
