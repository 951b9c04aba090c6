// SPDX-License-Identifier: GPL-3.0-or-later
// A frame reader that its caller never closes is a leak the sanitizer build reports at the
// process's end, with where the reader was made, rather than one the handle registry hides.
#include "platform/vfw/avifile.h"
#include "tests/support/FfmpegReference.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool leaksChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool leaksChecked = true;
#else
constexpr bool leaksChecked = false;
#endif
#else
constexpr bool leaksChecked = false;
#endif

// Opens a movie and a frame reader on its video, releases the file and the stream, and ends the
// process with the reader still open.
[[noreturn]] void exitWithAReaderOpen() {
    PAVIFILE file = nullptr;
    PAVISTREAM stream = nullptr;
    if (AVIFileOpen(&file, testsupport::mediaPath("video_only.avi").c_str(), OF_READ, nullptr) !=
            AVIERR_OK ||
        AVIFileGetStream(file, &stream, streamtypeVIDEO, 0) != AVIERR_OK)
        std::exit(2);
    const PGETFRAME reader = AVIStreamGetFrameOpen(stream, nullptr);
    if (!reader || !AVIStreamGetFrame(reader, 0))
        std::exit(3);
    AVIStreamRelease(stream);
    AVIFileRelease(file);
    std::exit(0);
}

TEST(LeakCheck, AReaderNeverClosedIsReportedWhereItWasOpened) {
    if (!leaksChecked)
        GTEST_SKIP() << "leaks are checked in the sanitizer build";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        exitWithAReaderOpen(),
        [](int status) { return !WIFEXITED(status) || WEXITSTATUS(status) != 0; },
        "LeakSanitizer: detected memory leaks.*AVIStreamGetFrameOpen");
}

} // namespace
