// SPDX-License-Identifier: GPL-3.0-or-later
// Labels: automatic size from the text in the label's font, a fixed size without it, the text
// placed by Alignment, the parent's colour as background and accelerator marks not shown.
#include "ToolkitFixture.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/qt/QtGraphics.h"

#include <QFontMetrics>
#include <map>

using namespace vcl;

namespace {

// Puts a bold lime label on a black strip 400 pixels wide, so that text can be told from
// background by colour and positions can be checked against a known width.
class LabelTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        strip = new TPanel(form);
        strip->SetBevelOuter(bvNone);
        strip->SetColor(clBlack);
        strip->SetBounds(0, 0, 400, 40);
        strip->SetParent(form);
        label = new TLabel(form);
        label->SetParent(strip);
        label->Font()->SetColor(clLime);
        // A negative height gives the size of the characters themselves, without the extra
        // leading, so -26 further down doubles the text size.
        label->Font()->SetHeight(-13);
        label->Font()->SetStyle(fsBold);
        showForm();
    }

    // The first and last columns where the label shows its text colour.
    std::pair<int, int> inkColumns() {
        label->Repaint();
        const QImage& s = vcl::qt::surfaceOf(*label);
        // Both stay at -1 when no column holds the colour, and callers rely on this to detect
        // missing text. The inner loop stops at the first match, since one pixel is enough for its
        // column.
        int first = -1, last = -1;
        for (int x = 0; x < s.width(); ++x)
            for (int y = 0; y < s.height(); ++y)
                if (s.pixelColor(x, y) == QColor(Qt::green)) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }

    TPanel* strip = nullptr;
    TLabel* label = nullptr;
};

TEST_F(LabelTest, AutoSizeFollowsTheTextAndTheFont) {
    ASSERT_TRUE(label->AutoSize());
    // The expected sizes are measured with the label's own font and not written as constants, so
    // they hold for whichever font the system supplies.
    const QFontMetrics metrics(vcl::qt::toQFont(label->Font()->toFont()));
    struct Case {
        const char* caption;
        const char* shown;
    };
    // A single & is a mark and takes no width, while && shows as one &. An empty caption gives
    // width 0 but still the height of a line.
    for (const Case& c : {Case{"Play From:", "Play From:"}, Case{"&Goto Frame:", "Goto Frame:"},
                          Case{"A && B", "A & B"}, Case{"", ""}}) {
        label->SetCaption(c.caption);
        EXPECT_EQ(label->Width(), metrics.horizontalAdvance(c.shown)) << c.caption;
        EXPECT_EQ(label->Height(), metrics.height()) << c.caption;
    }
    label->SetCaption("Play To:");
    const int width = label->Width();
    label->Font()->SetHeight(-26);
    EXPECT_GT(label->Width(), width) << "a larger font sizes it again";
}

TEST_F(LabelTest, WithoutAutoSizeTheTextIsPlacedByAlignment) {
    // Automatic sizing goes off first; otherwise setting the caption would shrink the label again
    // and the 400 by 16 bounds would be lost.
    label->SetAutoSize(false);
    label->SetBounds(0, 0, 400, 16);
    label->SetCaption("00:00:01.00  frame 25");
    EXPECT_EQ(label->Width(), 400);
    EXPECT_EQ(label->Height(), 16);
    std::map<TAlignment, std::pair<int, int>> ink;
    for (const TAlignment a : {taLeftJustify, taCenter, taRightJustify}) {
        label->SetAlignment(a);
        ink[a] = inkColumns();
        // Without this check a label that drew nothing would return -1 and pass the test for left
        // alignment, which asks for less than 4.
        ASSERT_GE(ink[a].first, 0) << static_cast<int>(a);
    }
    EXPECT_LT(ink[taLeftJustify].first, 4);
    EXPECT_GT(ink[taRightJustify].second, 395);
    // The middle of the text is compared with 200, half of the label's 400 pixels. The tolerance
    // of 3 allows for rounding and for the empty space around the outer letters.
    const int centre = (ink[taCenter].first + ink[taCenter].second) / 2;
    EXPECT_NEAR(centre, 200, 3);
}

TEST_F(LabelTest, TheBackgroundIsTheParentsColourUntilTheLabelHasItsOwn) {
    label->SetCaption("x");
    EXPECT_EQ(label->Color(), clBlack);
    EXPECT_TRUE(label->ParentColor());
    strip->SetColor(clGray);
    EXPECT_EQ(label->Color(), clGray);
    label->Repaint();
    // The top right pixel is used because a small "x" does not reach the top row, so the
    // background shows there.
    EXPECT_EQ(vcl::qt::surfaceOf(*label).pixelColor(label->Width() - 1, 0),
              vcl::qt::toQColor(clGray));
    // Giving the label its own colour also clears ParentColor, so the strip's next change no
    // longer reaches it.
    label->SetColor(clNavy);
    EXPECT_FALSE(label->ParentColor());
    strip->SetColor(clBlack);
    EXPECT_EQ(label->Color(), clNavy);
}

TEST_F(LabelTest, APanelCaptionShowsItsAcceleratorLetterWithoutTheMark) {
    // The same text with and without the mark covers the same columns (centred in the strip).
    const auto inkOf = [&](const char* caption) {
        strip->SetCaption(caption);
        strip->Font()->SetColor(clLime);
        strip->Repaint();
        const QImage& s = vcl::qt::surfaceOf(*strip);
        int first = -1, last = -1;
        for (int x = 0; x < s.width(); ++x)
            for (int y = 0; y < s.height(); ++y)
                if (s.pixelColor(x, y).green() > 100) { // lime text on black, smoothed
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return std::pair{first, last};
    };
    // Hidden so that just the panel's own caption can count as text.
    label->Hide();
    const auto plain = inkOf("Go");
    // If nothing were drawn, both measurements would be -1 and agree, so the plain caption must be
    // found first.
    ASSERT_GE(plain.first, 0);
    const auto marked = inkOf("&Go"); // the underline may reach a pixel further
    EXPECT_NEAR(marked.first, plain.first, 1);
    EXPECT_NEAR(marked.second, plain.second, 1);
    const auto doubled = inkOf("&&Go");
    // "&&Go" shows an extra & in front of the two letters, so its text must be wider than the
    // plain one by more than 3 pixels.
    EXPECT_GT(doubled.second - doubled.first, plain.second - plain.first + 3) << "one & shows";
}

} // namespace
