// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's Image menu beyond Save Image: Copy Image read back from the X clipboard by
// xclip, Save Images 10 thou 19 typed into the real spin edits and save dialog, and Save All behind
// the real progress window, cancelled with Escape, stopped by a disk that fills part way, and seen
// and cancelled by a screen reader through AT-SPI.
#include "tests/e2e/AccessibilityBus.h"
#include "tests/e2e/MovieProgram.h"
#include "tests/e2e/ScreenProbes.h"
#include "tests/support/BmpFile.h"
#include "tests/support/FfmpegReference.h"
#include "tests/support/Process.h"
#include "tests/support/TestNames.h"

#include <QBuffer>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace e2e;

namespace {

class ImageMenu : public ProgramWindow {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_out.isValid());
        ProgramWindow::SetUp();
    }

    // File > Open AVI with `movie`; ends once the readout shows.
    void openMovie(const std::string& movie) {
        ASSERT_TRUE(chooseFileThroughMenu("f", 0, "Open — Stillpick 1", movie))
            << "the movie did not open";
        const QImage loaded = waitForScreen([](const QImage& shot) {
            return containsColour(shot,
                                  QRect(0, menuBarHeight(shot) + readoutStrip.top(), clientWidth,
                                        readoutStrip.height()),
                                  clLime);
        });
        ASSERT_TRUE(containsColour(loaded,
                                   QRect(0, menuBarHeight(loaded) + readoutStrip.top(), clientWidth,
                                         readoutStrip.height()),
                                   clLime))
            << "no readout after opening the movie";
    }
    void typeInto(const QPoint& editText, const std::string& text) {
        clickOn(editText);
        m_x.type({"Control_L", "a"});
        m_x.typeText(text);
        m_x.type({"Tab"});
    }
    std::string out(const std::string& name) const {
        return m_out.path().toStdString() + "/" + name;
    }
    std::vector<std::string> written() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_out.path().toStdString()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Waits until `done` holds, at most `timeout`.
    static bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        return done();
    }
    testsupport::ProcessResult xclip(const std::string& target) {
        return testsupport::runProcess({"env", "DISPLAY=" + m_server.display(), "xclip",
                                        "-selection", "clipboard", "-t", target, "-o"});
    }
    // Save All on the 20 000-frame movie into all.bmp, once its progress window shows and a few
    // files are written.
    void startSavingAll() {
        openMovie(testsupport::mediaPath("range_h264_20000.avi"));
        ASSERT_TRUE(
            chooseFileThroughMenu("i", 3, "Save All 20000 Images — Stillpick 1", out("all.bmp")));
        const auto progress = m_x.waitForWindow("Saving All 20000 Images — Stillpick 1", 10s);
        ASSERT_TRUE(progress) << "no progress window";
        m_progress = *progress;
        ASSERT_TRUE(waitFor([&] { return written().size() >= 5; }, 20s));
    }
    // The files of Save All left in the folder, each whole: a run of the first frames.
    void expectFirstFramesWhole(const std::vector<std::string>& files) {
        for (std::size_t n = 0; n < files.size(); ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "all_%05zu.bmp", n);
            ASSERT_EQ(files[n], name) << "not the first frames, or a temporary file is left";
            const testsupport::BmpFile bmp = testsupport::readBmp(out(files[n]));
            EXPECT_EQ(bmp.error, "") << files[n];
        }
        const std::string movie = testsupport::mediaPath("range_h264_20000.avi");
        const int last = static_cast<int>(files.size()) - 1;
        EXPECT_TRUE(testsupport::readBmp(out(files[last])).bgr ==
                    testsupport::ffmpegFrame(movie, last))
            << "the last file written is not FFmpeg's frame " << last;
    }

    QTemporaryDir m_out;
    XWindow m_progress = 0;
};

TEST_F(ImageMenu, CopyImagePutsTheFrameOnTheClipboardForOtherPrograms) {
    const std::string movie = testsupport::mediaPath("frames_h264.avi");
    openMovie(movie);
    typeInto(frameEditText, "17");
    std::this_thread::sleep_for(300ms);
    chooseMenuItem("i", 0);

    const auto targets = xclip("TARGETS");
    EXPECT_NE(targets.output.find("image/png"), std::string::npos) << targets.output;
    EXPECT_NE(targets.output.find("image/bmp"), std::string::npos) << targets.output;
    // Asked again a moment later, the program still serves it.
    std::this_thread::sleep_for(500ms);
    const auto png = xclip("image/png");
    ASSERT_EQ(png.exitCode, 0);
    QImage image;
    ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(png.output.data()),
                                   static_cast<int>(png.output.size()), "PNG"))
        << "xclip gave no PNG";
    const std::vector<std::uint8_t> bgr = testsupport::ffmpegFrame(movie, 17);
    ASSERT_EQ(bgr.size(), std::size_t(image.width()) * image.height() * 3);
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const std::uint8_t* p = &bgr[(std::size_t(y) * image.width() + x) * 3];
            wrong += (image.pixel(x, y) & 0xFFFFFF) != (qRgb(p[2], p[1], p[0]) & 0xFFFFFF);
        }
    EXPECT_EQ(wrong, 0) << "pixels of the clipboard's PNG that are not FFmpeg's frame 17";
}

class SaveImagesOfMovie : public ImageMenu, public testing::WithParamInterface<const char*> {};

TEST_P(SaveImagesOfMovie, TenThouNineteenWritesTenFilesOfFfmpegsFrames) {
    const std::string movie = testsupport::mediaPath(GetParam());
    openMovie(movie);
    typeInto(fromEditText, "10");
    typeInto(toEditText, "19");
    ASSERT_TRUE(
        chooseFileThroughMenu("i", 2, "Save Images 10 thou 19 — Stillpick 1", out("shot.bmp")));
    std::vector<std::string> expected;
    for (int n = 10; n <= 19; ++n)
        expected.push_back("shot_" + std::to_string(n) + ".bmp");
    EXPECT_TRUE(waitFor([&] { return written() == expected; }, 20s));
    ASSERT_EQ(written(), expected);

    for (int n = 10; n <= 19; ++n) {
        const testsupport::BmpFile bmp = testsupport::readBmp(out(expected[n - 10]));
        ASSERT_EQ(bmp.error, "") << expected[n - 10];
        EXPECT_TRUE(bmp.bgr == testsupport::ffmpegFrame(movie, n)) << "not FFmpeg's frame " << n;
        if (bmp.info.biBitCount != 8)
            continue;
        // FFmpeg's colour table follows the indices of a pal8 frame.
        const std::vector<std::uint8_t> pal8 = testsupport::ffmpegFrame(movie, n, "pal8");
        const std::size_t pixels = std::size_t(bmp.width()) * bmp.height();
        ASSERT_GE(pal8.size(), pixels + 4 * bmp.colours.size());
        for (std::size_t i = 0; i < bmp.colours.size(); ++i)
            EXPECT_TRUE(bmp.colours[i].rgbBlue == pal8[pixels + 4 * i] &&
                        bmp.colours[i].rgbGreen == pal8[pixels + 4 * i + 1] &&
                        bmp.colours[i].rgbRed == pal8[pixels + 4 * i + 2])
                << "colour " << i << " of frame " << n;
        EXPECT_TRUE(bmp.indices == std::vector<std::uint8_t>(pal8.begin(), pal8.begin() + pixels))
            << "the indices of frame " << n;
    }
    EXPECT_EQ(testsupport::readBmp(out("shot_10.bmp")).info.biBitCount,
              std::string(GetParam()).find("pal8") != std::string::npos ? 8 : 24);
}

INSTANTIATE_TEST_SUITE_P(Movies, SaveImagesOfMovie,
                         testing::Values("frames_h264.avi", "range_pal8_160x120.avi"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return testsupport::testName(info.param);
                         });

TEST_F(ImageMenu, EscapeInTheProgressWindowStopsSaveAllLeavingWholeFiles) {
    startSavingAll();
    ASSERT_FALSE(HasFatalFailure());
    m_x.focus(m_progress);
    m_x.type({"Escape"});
    ASSERT_TRUE(m_x.waitForNoWindow("Saving All 20000 Images — Stillpick 1", 10s));
    const std::vector<std::string> files = written();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(written(), files) << "files written after the range stopped";
    EXPECT_LT(files.size(), 20000u);
    expectFirstFramesWhole(files);
    EXPECT_TRUE(m_x.findWindows("Stillpick 1").size() == 1) << "a message after a cancel";
}

TEST_F(ImageMenu, ADiskThatFillsPartWayStopsSaveAllAndIsTold) {
    startSavingAll();
    ASSERT_FALSE(HasFatalFailure());
    // From now on no file of the program's may grow past a kilobyte, as if the disk were full.
    const rlimit full{1024, 1024};
    ASSERT_EQ(prlimit(m_program->pid(), RLIMIT_FSIZE, &full, nullptr), 0);
    ASSERT_TRUE(m_x.waitForNoWindow("Saving All 20000 Images — Stillpick 1", 10s));
    // The error box, captioned with the program's title, over the main window.
    std::vector<XWindow> boxes;
    EXPECT_TRUE(waitFor(
        [&] {
            boxes = m_x.findWindows("Stillpick 1");
            return boxes.size() == 2;
        },
        5s))
        << "no message";
    const std::vector<std::string> files = written();
    EXPECT_LT(files.size(), 20000u);
    expectFirstFramesWhole(files);
    if (boxes.size() == 2) {
        const XWindow box = boxes.front() == m_window ? boxes.back() : boxes.front();
        save(m_x.grab(m_x.geometry(box)), "disk_full_message.png");
        m_x.focus(box);
        m_x.type({"Return"});
        EXPECT_TRUE(waitFor([&] { return m_x.findWindows("Stillpick 1").size() == 1; }, 5s));
    }
}

class ImageMenuAccessibility : public ImageMenu {
protected:
    ImageMenuAccessibility() { m_environment = m_bus.programEnvironment(); }
    void SetUp() override {
        ASSERT_TRUE(m_busFolder.isValid());
        ImageMenu::SetUp();
    }

    QTemporaryDir m_busFolder;
    AccessibilityBus m_bus{m_busFolder.path().toStdString(), m_server.display()};
};

TEST_F(ImageMenuAccessibility, AScreenReaderSeesTheProgressWindowAndCancelsIt) {
    // Frames 5 to 20 go into pipes that no one reads yet: their writers wait there, and the range
    // with them, behind its progress window, for as long as the test needs.
    std::vector<std::string> pipes;
    for (int n = 5; n <= 20; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "all_%05d.bmp", n);
        pipes.push_back(out(name));
        ASSERT_EQ(mkfifo(pipes.back().c_str(), 0600), 0);
    }
    startSavingAll();
    ASSERT_FALSE(HasFatalFailure());

    const auto answer = m_bus.probe({"tree"});
    ASSERT_TRUE(answer);
    const auto has = [&](const std::string& role, const std::string& name) {
        return answer->find("\t" + role + "\t" + name + "\t") != std::string::npos;
    };
    EXPECT_TRUE(has("dialog", "Saving All 20000 Images")) << *answer;
    EXPECT_TRUE(has("push button", "Cancel")) << *answer;
    // How many are saved by the time the screen reader reads it depends on the machine.
    EXPECT_TRUE(std::regex_search(*answer, std::regex("\tlabel\t[0-9]+ of 20000 images saved\t")))
        << *answer;
    EXPECT_TRUE(answer->find("\tprogress bar\t") != std::string::npos) << *answer;
    EXPECT_TRUE(m_bus.probe({"do", "push button", "Cancel", "Press"}));
    // The press reaches the button a moment later; the window then says so.
    EXPECT_TRUE(waitFor(
        [&] {
            return m_bus.probe({"name", "label", "^Cancelling"}).has_value();
        },
        10s))
        << "the window does not say it cancels";

    // The writers waiting in the pipes finish once they are read; then the range ends.
    std::vector<int> readers;
    for (const std::string& pipe : pipes)
        readers.push_back(::open(pipe.c_str(), O_RDONLY | O_NONBLOCK));
    char sink[65536];
    EXPECT_TRUE(waitFor(
        [&] {
            for (const int fd : readers)
                while (fd >= 0 && ::read(fd, sink, sizeof sink) > 0) {
                }
            return !m_x.findWindow("Saving All 20000 Images — Stillpick 1");
        },
        10s))
        << "the progress window stayed after Cancel";
    for (const int fd : readers)
        if (fd >= 0)
            ::close(fd);
    for (const std::string& pipe : pipes)
        std::filesystem::remove(pipe);
    expectFirstFramesWhole(written());
    EXPECT_EQ(written().size(), 5u);
    EXPECT_EQ(m_x.findWindows("Stillpick 1").size(), 1u) << "a message after a cancel";
}

} // namespace
