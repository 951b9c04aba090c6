// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/MovieProgram.h"

#include "tests/e2e/ScreenProbes.h"
#include "tests/support/FfmpegReference.h"

namespace e2e {
namespace {

// Frame `n` as FFmpeg decodes it.
QImage ffmpegImage(const std::string& movie, int n) {
    const auto bgr = testsupport::ffmpegFrame(movie, n);
    // Three bytes per pixel make 160 * 121 * 3 = 58080 bytes; any other amount, none included,
    // gives a null image.
    if (bgr.size() != static_cast<std::size_t>(frameWidth * frameHeight * 3))
        return {};
    QImage image(frameWidth, frameHeight, QImage::Format_RGB32);
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < frameWidth; ++x) {
            // Rows follow each other without padding, so pixel (2, 1) starts at byte (160 + 2) * 3
            // = 486. The bytes run blue, green, red, while qRgb takes red first.
            const std::uint8_t* p = &bgr[static_cast<std::size_t>((y * frameWidth + x) * 3)];
            image.setPixel(x, y, qRgb(p[2], p[1], p[0]));
        }
    return image;
}

// How many pixels of the display panel outside the frame are not black.
int litAroundFrame(const QImage& client) {
    int count = 0;
    for (int y = displayPanel.top(); y <= displayPanel.bottom(); ++y)
        for (int x = displayPanel.left(); x <= displayPanel.right(); ++x)
            if (!framePlace.contains(x, y) && (client.pixel(x, y) & 0xFFFFFF) != clBlack)
                ++count;
    return count;
}

} // namespace

// The masks drop the top byte, so only red, green and blue count. `expected` is read from its own
// corner, `shot` from the corner of `area`.
int differingPixels(const QImage& shot, const QRect& area, const QImage& expected) {
    int count = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            if ((shot.pixel(area.x() + x, area.y() + y) & 0xFFFFFF) !=
                (expected.pixel(x, y) & 0xFFFFFF))
                ++count;
    return count;
}

MovieProgram::MovieProgram(const std::string& name, int lastFrame)
    : m_movie(testsupport::mediaPath(name))
    , m_lastFrame(lastFrame) {}

void MovieProgram::openThroughTheDialog(const char* dialogScreenshot) {
    // Whether the dialog took the movie shows in the frame on the screen.
    chooseFileThroughMenu("f", 0, "Open — Stillpick 1", m_movie, dialogScreenshot);
    expectFrameShown(waitForFrame(0), 0);
    // HasFailure also counts failures from earlier in the test. The assertion leaves only this
    // function, so tests call it within ASSERT_NO_FATAL_FAILURE to stop there too.
    ASSERT_FALSE(HasFailure()) << "the first frame is not shown after the dialog closed";
    m_x.focus(m_window);
}

const QImage& MovieProgram::frame(int n) {
    // A new key gets a null image, which marks a frame not yet decoded; a failed decode stays null
    // and is tried again at the next call. Later insertions leave a map's references valid, so
    // callers may keep one.
    auto& image = m_frames[n];
    if (image.isNull())
        image = ffmpegImage(m_movie, n);
    return image;
}

QImage MovieProgram::waitForFrame(int n) {
    const QImage& expected = frame(n);
    EXPECT_FALSE(expected.isNull()) << "FFmpeg gave no frame " << n;
    const QImage shot = waitForScreen([&](const QImage& image) {
        return image.width() == clientWidth &&
               differingPixels(client(image), framePlace, expected) == 0;
    });
    return client(shot);
}

QImage MovieProgram::client(const QImage& shot) {
    return shot.copy(0, menuBarHeight(shot), clientWidth, clientHeight);
}

std::optional<int> MovieProgram::shownFrame(const QImage& client) {
    // Of frames with the same pixels, the lowest number is returned.
    for (int n = 0; n <= m_lastFrame; ++n)
        if (differingPixels(client, framePlace, frame(n)) == 0)
            return n;
    return std::nullopt;
}

QImage MovieProgram::expectFrameShown(const QImage& client, int n, const char* screenshotName) {
    if (screenshotName)
        save(client, screenshotName);
    // An empty optional equals no number, so an unknown picture fails as a wrong frame does. The
    // checks are EXPECTs: the later ones still run and the readout is returned.
    const std::optional<int> shown = shownFrame(client);
    EXPECT_EQ(shown, n) << "frame " << n << " is not shown";
    if (shown != n)
        save(client, (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                      "_not_frame_" + std::to_string(n) + ".png"));
    EXPECT_EQ(litAroundFrame(client), 0) << "the panel around frame " << n << " is not black";
    const QImage readout = client.copy(readoutStrip);
    EXPECT_TRUE(containsColour(readout, readout.rect(), clLime))
        << "no readout text with frame " << n;
    return readout;
}

void MovieProgram::typeInto(const QPoint& editText, const std::string& text) {
    clickOn(editText);
    // Selects the old text, so that typing replaces it.
    m_x.type({"Control_L", "a"});
    m_x.typeText(text);
}

} // namespace e2e
