// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap button's looks: which glyph image shows when enabled and disabled, the greyed look
// derived when there is no disabled image, the transparent colour, the Windows 3.1 outline and
// the glyph placed right of the caption.
#include "ToolkitFixture.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/qt/QtGraphics.h"
#include "platform/vcl/qt/QtWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

using namespace vcl;

namespace {

// A glyph of `count` images of 15 x 12 side by side: each a filled square in its colour on a
// white ground (the bottom-left pixel, so the transparent colour).
QImage glyphOf(std::vector<QColor> colours) {
    QImage image(15 * static_cast<int>(colours.size()), 12, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    for (std::size_t i = 0; i < colours.size(); ++i)
        p.fillRect(static_cast<int>(i) * 15 + 3, 2, 8, 8, colours[i]);
    return image;
}

class BitBtnTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        button = new TBitBtn(form);
        button->SetBounds(10, 10, 48, 26);
        button->SetParent(form);
        showForm();
    }

    QColor at(int x, int y) {
        button->Repaint();
        return vcl::qt::surfaceOf(*button).pixelColor(x, y);
    }

    TBitBtn* button = nullptr;
};

TEST_F(BitBtnTest, EachStateShowsItsImageOrTheDerivedGreyedLook) {
    // The glyph is centred: its 15 x 12 cell starts at (16, 7); the square at (19, 9)-(26, 16).
    const QColor face = vcl::qt::toQColor(clBtnFace);
    const QColor shadow = vcl::qt::toQColor(clBtnShadow);
    const QColor light = vcl::qt::toQColor(clBtnHighlight);
    struct Case {
        const char* what;
        std::vector<QColor> images;
        bool enabled;
        QColor inside; // the square
        QColor around; // the transparent ground beside it
        QColor beyond; // just below and right of the square
    };
    const Case cases[] = {
        {"enabled, two images", {Qt::red, Qt::blue}, true, Qt::red, face, face},
        {"disabled, two images", {Qt::red, Qt::blue}, false, Qt::blue, face, face},
        {"enabled, one image", {Qt::red}, true, Qt::red, face, face},
        {"disabled, one image: greyed", {Qt::red}, false, shadow, face, light},
    };
    for (const Case& c : cases) {
        TBitmap glyph;
        glyph.setImage(vcl::qt::imageFrom(glyphOf(c.images)));
        button->SetGlyph(glyph);
        button->SetNumGlyphs(static_cast<int>(c.images.size()));
        button->SetEnabled(c.enabled);
        EXPECT_EQ(at(22, 12), c.inside) << c.what;
        EXPECT_EQ(at(17, 8), c.around) << c.what;
        EXPECT_EQ(at(27, 17), c.beyond) << c.what;
    }
}

TEST_F(BitBtnTest, TheWindows31StyleHasABlackOutlineWithoutCorners) {
    const QColor black = vcl::qt::toQColor(clWindowFrame);
    button->SetEnabled(false); // nothing focused draws its extra outline
    struct Case {
        TButtonStyle style;
        QColor topEdge, corner, inner;
    };
    for (const Case& c : {Case{TButtonStyle::bsWin31, black, vcl::qt::toQColor(clBtnFace),
                               vcl::qt::toQColor(clBtnHighlight)},
                          Case{TButtonStyle::bsAutoDetect, vcl::qt::toQColor(clBtnHighlight),
                               vcl::qt::toQColor(clBtnHighlight), vcl::qt::toQColor(clBtnFace)}}) {
        button->SetStyle(c.style);
        EXPECT_EQ(at(20, 0), c.topEdge) << static_cast<int>(c.style);
        EXPECT_EQ(at(0, 0), c.corner) << static_cast<int>(c.style);
        EXPECT_EQ(at(20, 2), c.inner) << static_cast<int>(c.style);
    }
}

TEST_F(BitBtnTest, GlyphRightPutsTheGlyphAfterTheCaption) {
    button->SetBounds(10, 10, 120, 26);
    TBitmap glyph;
    glyph.setImage(vcl::qt::imageFrom(glyphOf({Qt::red})));
    button->SetGlyph(glyph);
    button->SetCaption("Go");
    const auto redColumns = [&] {
        button->Repaint();
        std::vector<int> columns;
        for (int x = 0; x < button->Width(); ++x)
            if (vcl::qt::surfaceOf(*button).pixelColor(x, 12) == QColor(Qt::red))
                columns.push_back(x);
        return columns;
    };
    const auto textColumns = [&] {
        std::vector<int> columns;
        for (int x = 4; x < button->Width() - 4; ++x) // inside the edges and the focus mark
            for (int y = 4; y < 22; ++y)
                if (vcl::qt::surfaceOf(*button).pixelColor(x, y) == vcl::qt::toQColor(clBtnText)) {
                    columns.push_back(x);
                    break;
                }
        return columns;
    };
    for (const TButtonLayout layout : {blGlyphLeft, blGlyphRight}) {
        button->SetLayout(layout);
        const std::vector<int> glyphAt = redColumns();
        const std::vector<int> textAt = textColumns();
        ASSERT_FALSE(glyphAt.empty());
        ASSERT_FALSE(textAt.empty());
        if (layout == blGlyphLeft) {
            EXPECT_LT(glyphAt.back(), textAt.front());
        } else {
            EXPECT_GT(glyphAt.front(), textAt.back());
        }
    }
}

// Space on the focused button presses it and its release clicks it, without mouse events; a
// held key's repeats click nothing more, and Escape lets the press go without a click.
TEST_F(BitBtnTest, SpaceClicksTheFocusedButton) {
    int clicks = 0;
    int mouseEvents = 0;
    button->OnClick = [&](TObject*) {
        ++clicks;
    };
    button->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        ++mouseEvents;
    };
    button->SetFocus();
    pump();
    ASSERT_TRUE(button->Focused());
    QWidget* w = vcl::qt::widgetOf(*button);

    QTest::keyPress(w, Qt::Key_Space);
    EXPECT_TRUE(button->Down());
    EXPECT_EQ(clicks, 0) << "the press alone clicks";
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
    QApplication::sendEvent(w, &repeat);
    QTest::keyRelease(w, Qt::Key_Space);
    EXPECT_FALSE(button->Down());
    EXPECT_EQ(clicks, 1);

    QTest::keyPress(w, Qt::Key_Space);
    QTest::keyClick(w, Qt::Key_Escape);
    QTest::keyRelease(w, Qt::Key_Space);
    EXPECT_EQ(clicks, 1) << "Escape let the press go";
    EXPECT_EQ(mouseEvents, 0);
}

// The focused button shows a dotted rectangle inside its bevels, in either style; the unfocused
// one does not.
TEST_F(BitBtnTest, TheFocusedButtonShowsTheFocusMarkInBothStyles) {
    auto* other = new TBitBtn(form);
    other->SetBounds(100, 10, 48, 26);
    other->SetParent(form);
    const QColor frame = vcl::qt::toQColor(clWindowFrame);
    // Along the top edge of the mark, every other pixel is the frame colour.
    const auto dottedAt = [&](int inset) {
        button->Repaint();
        int dots = 0;
        for (int x = inset + 4; x < button->Width() - inset - 4; ++x)
            if (vcl::qt::surfaceOf(*button).pixelColor(x, inset) == frame)
                ++dots;
        return dots;
    };
    struct Case {
        TButtonStyle style;
        int inset;
    };
    for (const Case c : {Case{TButtonStyle::bsWin31, 4}, Case{TButtonStyle::bsNew, 3}}) {
        button->SetStyle(c.style);
        other->SetFocus();
        pump();
        EXPECT_EQ(dottedAt(c.inset), 0) << static_cast<int>(c.style) << " unfocused";
        button->SetFocus();
        pump();
        const int span = button->Width() - 2 * c.inset - 8;
        EXPECT_NEAR(dottedAt(c.inset), span / 2, 1) << static_cast<int>(c.style) << " focused";
    }
}

TEST_F(BitBtnTest, AMouseDownHandlerCanLoopOnProcessMessagesUntilTheRelease) {
    // The hold-to-step buttons: the handler steps until OnMouseUp says the button is up.
    bool held = false;
    int steps = 0;
    std::vector<std::string> events;
    button->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        events.push_back("down");
        held = true;
        QTimer::singleShot(50, [&] {
            QTest::mouseRelease(vcl::qt::widgetOf(*button), Qt::LeftButton, {}, QPoint(10, 10));
        });
        while (held && steps < 100000) {
            ++steps;
            EXPECT_TRUE(button->Down());
            Application->ProcessMessages();
        }
        events.push_back("loop ended");
    };
    button->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) {
        events.push_back("up");
        held = false;
    };
    button->OnClick = [&](TObject*) {
        events.push_back("click");
    };
    QTest::mousePress(vcl::qt::widgetOf(*button), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(events, (std::vector<std::string>{"down", "click", "up", "loop ended"}));
    EXPECT_GT(steps, 1);
    EXPECT_FALSE(button->Down());
}

} // namespace
