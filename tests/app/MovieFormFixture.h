// SPDX-License-Identifier: GPL-3.0-or-later
// The main form shown on the offscreen platform, movies chosen through File > Open AVI, and what
// a user sees of them: the readout, the controls and the display panel's pixels, compared with
// FFmpeg's decoding of the same frame.
#pragma once

#include "app/Unit1.h"
#include "platform/vcl/qt/QtGraphics.h"
#include "platform/vcl/qt/QtWindow.h"
#include "tests/support/FfmpegReference.h"
#include "tests/support/FreeComponent.h"
#include "tests/support/ShowChanges.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWidgetSet.h"

#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace movietest {

// A frame as FFmpeg decodes it: top-down BGR rows of `width` pixels.
struct ReferenceFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgr;

    QRgb at(int x, int y) const {
        const std::uint8_t* p = bgr.data() + (static_cast<std::size_t>(y) * width + x) * 3;
        return qRgb(p[2], p[1], p[0]);
    }
};

inline ReferenceFrame referenceFrame(const std::string& path, int n, int width, int height) {
    return {width, height, testsupport::ffmpegFrame(path, n)};
}

// Whether `surface` shows `frame` with its top left corner at (x, y), cut off by the surface's
// edges, and black everywhere else.
inline testing::AssertionResult showsFrameAt(const QImage& surface, const ReferenceFrame& frame,
                                             int x, int y) {
    if (frame.bgr.size() != static_cast<std::size_t>(frame.width) * frame.height * 3)
        return testing::AssertionFailure() << "FFmpeg gave no frame";
    int wrong = 0;
    QPoint first;
    for (int py = 0; py < surface.height(); ++py)
        for (int px = 0; px < surface.width(); ++px) {
            const int fx = px - x;
            const int fy = py - y;
            const bool inside = fx >= 0 && fy >= 0 && fx < frame.width && fy < frame.height;
            const QRgb expected = inside ? frame.at(fx, fy) : qRgb(0, 0, 0);
            if ((surface.pixel(px, py) & 0xFFFFFF) != (expected & 0xFFFFFF) && wrong++ == 0)
                first = {px, py};
        }
    if (wrong == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << wrong << " pixels differ, the first at (" << first.x() << ", " << first.y() << ")";
}

inline testing::AssertionResult allBlack(const QImage& surface) {
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            if ((surface.pixel(x, y) & 0xFFFFFF) != 0)
                return testing::AssertionFailure() << "not black at (" << x << ", " << y << ")";
    return testing::AssertionSuccess();
}

class MovieForm : public testing::Test {
protected:
    void SetUp() override {
        form.reset(new TExtractWnd(nullptr));
        form->AfterConstruction();
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(vcl::qt::widgetOf(*form)));
        ASSERT_TRUE(QTest::qWaitForWindowActive(vcl::qt::widgetOf(*form)));
        pump();
    }

    static void pump() { testsupport::showChanges(); }

    // Chooses `path` in the dialog of File > Open AVI, then lets the display paint.
    void open(const std::string& path) {
        responder.fileAnswers.push_back(path);
        form->Open1->Click();
        pump();
    }

    static QPoint middle(const vcl::TControl* control) {
        return {control->Width() / 2, control->Height() / 2};
    }
    // A left click with the mouse in the middle of `control`.
    static void click(vcl::TControl* control) {
        QTest::mouseClick(vcl::qt::widgetOf(*control), Qt::LeftButton, {}, middle(control));
    }

    // Types `text` over the text of `edit`; the focus stays in the spin edit.
    void typeInto(TASpinEdit* edit, const std::string& text) {
        focus(edit);
        edit->SelectAll();
        if (text.empty())
            QTest::keyClick(vcl::qt::lineEditOf(*edit), Qt::Key_Backspace);
        else
            QTest::keyClicks(vcl::qt::lineEditOf(*edit), QString::fromStdString(text));
    }
    void typeFrame(const std::string& text) { typeInto(form->FrameEdit, text); }
    void focus(vcl::TWinControl* control) {
        control->SetFocus();
        pump();
        ASSERT_TRUE(control->Focused()) << control->Name();
    }

    const std::string& readout() const { return form->DisplayLabel->Caption(); }
    QImage display() const { return vcl::qt::surfaceOf(*form->Display); }

    // The ten controls that act on a movie.
    std::vector<vcl::TControl*> movieControls() const {
        return {form->LoopBtn, form->PlayBtn, form->StopBtn,  form->StartBtn, form->RRBtn,
                form->FFBtn,   form->EndBtn,  form->FromEdit, form->ToEdit,   form->FrameEdit};
    }
    testing::AssertionResult movieControlsEnabled(bool enabled) const {
        for (vcl::TControl* control : movieControls())
            if (control->Enabled() != enabled)
                return testing::AssertionFailure()
                       << control->Name() << (enabled ? " disabled" : " enabled");
        return testing::AssertionSuccess();
    }

    // The texts of the message boxes shown since the last call, each a plain box captioned with
    // the program's title.
    std::vector<std::string> takeMessages() {
        std::vector<std::string> texts;
        for (const vcl::MessageBoxRequest& box : responder.boxes) {
            EXPECT_EQ(box.caption, "Stillpick 1") << box.text;
            EXPECT_EQ(box.flags, MB_OK) << box.text;
            texts.push_back(box.text);
        }
        responder.boxes.clear();
        return texts;
    }

    // Declared first: dialogs are answered until the form is gone.
    testsupport::RecordingResponder responder;
    std::unique_ptr<TExtractWnd, testsupport::FreeComponent> form;
};

// The form with a fresh folder of the test's own for the files it opens and writes.
class MovieFormWithFolder : public MovieForm {
protected:
    void SetUp() override {
        MovieForm::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    // `name` inside the folder.
    std::string path(const std::string& name) const { return dir.path(name); }
    // The names in the folder, sorted.
    std::vector<std::string> filesInDir() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::TempFolder dir;
};

// The movie every test can use: 320 x 240 MJPEG at 15 frames per second, 60 frames, with sound.
inline std::string everydayMovie() {
    return testsupport::mediaPath("video_audio.avi");
}
constexpr int everydayFrames = 60;

} // namespace movietest
