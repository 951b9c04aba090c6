// SPDX-License-Identifier: GPL-3.0-or-later
// The main form as the program creates it: its layout, initial states, menus, the View and
// About commands and the open command's dialog.
#include "app/Unit1.h"
#include "tests/support/FreeComponent.h"
#include "tests/support/TestWidgetSet.h"

#include <cctype>
#include <gtest/gtest.h>
#include <memory>
#include <string_view>

// The compiled-in text of Unit1.dfm.
extern const std::string_view ExtractWndForm;

using namespace vcl;

namespace {

// Googletest builds a new fixture for each test, so a test may click, hide or enable things on the
// form without another test seeing the change.
class MainForm : public testing::Test {
protected:
    void SetUp() override {
        form.reset(new TExtractWnd(nullptr));
        // Called by hand because a C++ constructor does not run this step itself. It comes before
        // Show so that whatever the form sets up here is in place when it first appears.
        form->AfterConstruction();
        form->Show();
        // Handles the messages queued by Show, so that the tests look at a form that has settled.
        Application->ProcessMessages();
    }

    // The form is created with a null owner, so this pointer alone is responsible for releasing
    // it, through FreeComponent.
    std::unique_ptr<TExtractWnd, testsupport::FreeComponent> form;
};

TEST_F(MainForm, WindowAndStrips) {
    EXPECT_EQ(form->Caption(), "Stillpick 1");
    EXPECT_EQ(form->ClientWidth(), 419);
    EXPECT_EQ(form->ClientHeight(), 300);
    // The outer size exceeds the client size by 427 - 419 = 8 pixels across and 346 - 300 = 46
    // down, which is the room taken by the window's frame, caption and menu bar.
    EXPECT_EQ(form->Width(), 427);
    EXPECT_EQ(form->Height(), 346);
    EXPECT_EQ(form->Position(), poScreenCenter);
    EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsSizeable);
    EXPECT_EQ(form->Menu(), form->MainMenu1);
    EXPECT_EQ(form->Icon()->image().size(), (win::Size{32, 32}));

    struct Strip {
        TControl* control;
        TAlign align;
        TRect bounds;
        TColor color;
    };
    // The strips stack without gaps: each one's bottom is the next one's top. The heights 56, 32
    // and 16 are fixed by the strips at the edges, and the alClient display takes what is left of
    // 300, which is 196.
    const Strip strips[] = {
        {form->PlayControlPanel, alTop, Rect(0, 0, 419, 56), clGray},
        {form->Display, alClient, Rect(0, 56, 419, 252), clBlack},
        {form->AVIControlPanel, alBottom, Rect(0, 252, 419, 284), clGray},
        {form->DisplayLabel, alBottom, Rect(0, 284, 419, 300), clBlack},
    };
    for (const Strip& s : strips) {
        // The control's name is added to the message because one loop checks several strips, and
        // the line number alone would not tell which of them failed.
        EXPECT_EQ(s.control->Align(), s.align) << s.control->Name();
        EXPECT_EQ(s.control->BoundsRect(), s.bounds) << s.control->Name();
        EXPECT_EQ(s.control->Color(), s.color) << s.control->Name();
    }
    for (TMRPanel* panel : {form->PlayControlPanel, form->Display, form->AVIControlPanel}) {
        EXPECT_EQ(panel->BevelOuter(), bvNone) << panel->Name();
        EXPECT_FALSE(panel->Moveable()) << panel->Name();
        EXPECT_EQ(panel->CBorderStyle(), cbsNone) << panel->Name();
        EXPECT_EQ(panel->Caption(), "") << panel->Name();
    }
    // This border insets the aligned buttons: in a strip 32 pixels high they run from 3 to 29, and
    // the first one starts at x = 3.
    EXPECT_EQ(form->AVIControlPanel->BorderWidth(), 3);
    // The tab orders do not follow the layout from top to bottom. The bottom strip comes first, so
    // Tab passes through the movie buttons before it reaches the spin edits in the top strip.
    EXPECT_EQ(form->AVIControlPanel->TabOrder(), 0);
    EXPECT_EQ(form->PlayControlPanel->TabOrder(), 1);
    EXPECT_EQ(form->Display->TabOrder(), 2);

    EXPECT_EQ(form->DisplayLabel->Alignment(), taCenter);
    EXPECT_FALSE(form->DisplayLabel->AutoSize());
    EXPECT_EQ(form->DisplayLabel->Caption(), "");
    EXPECT_EQ(form->DisplayLabel->Font()->Color(), clLime);
}

TEST_F(MainForm, TopStripCaptionsAndSpinEdits) {
    struct Caption {
        TLabel* label;
        TPoint position;
        const char* text;
    };
    // The captions size themselves to the text in the stand-in for "System".
    const Caption captions[] = {
        {form->Label3, {9, 5}, "Play From:"},
        {form->Label2, {100, 5}, "Play To:"},
        {form->Label4, {201, 5}, "Goto Frame:"},
    };
    // The position is compared but not the width or height, because an auto-sized label takes
    // those from the measured text and they would change with the font.
    for (const Caption& c : captions) {
        EXPECT_EQ(c.label->Left(), c.position.X) << c.text;
        EXPECT_EQ(c.label->Top(), c.position.Y) << c.text;
        EXPECT_TRUE(c.label->AutoSize()) << c.text;
        EXPECT_EQ(c.label->Caption(), c.text);
        EXPECT_EQ(c.label->Color(), clGray) << c.text;
        EXPECT_EQ(c.label->Font()->Color(), clLime) << c.text;
        // A negative height gives the size of the characters rather than of the whole line: -13 is
        // about 10 points at 96 dots per inch, since 13 * 72 / 96 = 9.75.
        EXPECT_EQ(c.label->Font()->Height(), -13) << c.text;
        EXPECT_EQ(c.label->Font()->Name(), "System") << c.text;
        EXPECT_EQ(c.label->Font()->Style(), fsBold) << c.text;
        // Style() is the property as set, while toFont() gives the font converted from it.
        // Checking both shows that bold survives the conversion.
        EXPECT_TRUE(c.label->Font()->toFont().bold) << c.text;
    }

    struct Spin {
        TASpinEdit* edit;
        TRect bounds;
        int tabOrder;
    };
    // The rectangles are relative to PlayControlPanel, the parent checked below. Their left edges
    // 9, 100 and 201 are those of the three captions, so each edit starts directly under its own
    // text.
    const Spin spins[] = {
        {form->FromEdit, Rect(9, 24, 89, 50), 0},
        {form->ToEdit, Rect(100, 24, 180, 50), 1},
        {form->FrameEdit, Rect(201, 24, 281, 50), 2},
    };
    for (const Spin& s : spins) {
        EXPECT_EQ(s.edit->Parent(), form->PlayControlPanel) << s.edit->Name();
        EXPECT_EQ(s.edit->BoundsRect(), s.bounds) << s.edit->Name();
        EXPECT_EQ(s.edit->Align(), alNone) << s.edit->Name();
        EXPECT_EQ(s.edit->TabOrder(), s.tabOrder) << s.edit->Name();
        EXPECT_EQ(s.edit->Color(), clGray) << s.edit->Name();
        EXPECT_FALSE(s.edit->Ctl3D()) << s.edit->Name();
        EXPECT_EQ(s.edit->Font()->Color(), clLime) << s.edit->Name();
        EXPECT_EQ(s.edit->Font()->Height(), -13) << s.edit->Name();
        // With no movie open there are no frames to choose from, so minimum, maximum and value all
        // start at 0.
        EXPECT_EQ(s.edit->MinValue(), 0) << s.edit->Name();
        EXPECT_EQ(s.edit->MaxValue(), 0) << s.edit->Name();
        EXPECT_EQ(s.edit->Value(), 0) << s.edit->Name();
    }
}

TEST_F(MainForm, TransportButtonsInOrderWithTheirGlyphs) {
    struct Button {
        TABitbtn* button;
        int left;
        int width;
        // The size of the whole stored image, in which the pictures for the button's states lie
        // side by side. A 30 x 12 image with numGlyphs 2 therefore holds two pictures of 15 x 12.
        win::Size glyph;
        int numGlyphs;
        TButtonStyle style;
        int tabOrder;
    };
    const auto win31 = TButtonStyle::bsWin31;
    const auto plain = TButtonStyle::bsAutoDetect;
    // Left-aligned buttons pack against each other, so each left is the previous left plus its
    // width: 3 + 48 = 51, then 51 + 48 = 99. After StopBtn, which ends at 147, the next button
    // starts at 155, because Label5 lies between them.
    const Button buttons[] = {
        {form->LoopBtn, 3, 48, {36, 18}, 2, win31, 0},
        {form->PlayBtn, 51, 48, {30, 12}, 2, win31, 1},
        {form->StopBtn, 99, 48, {20, 20}, 1, win31, 2},
        {form->StartBtn, 155, 20, {30, 12}, 2, plain, 3},
        {form->RRBtn, 175, 48, {30, 12}, 2, win31, 4},
        {form->FFBtn, 223, 48, {30, 12}, 2, win31, 5},
        {form->EndBtn, 271, 20, {30, 12}, 2, plain, 6},
    };
    for (const Button& b : buttons) {
        const std::string name = b.button->Name();
        EXPECT_EQ(b.button->Parent(), form->AVIControlPanel) << name;
        EXPECT_EQ(b.button->Align(), alLeft) << name;
        EXPECT_EQ(b.button->BoundsRect(), Rect(b.left, 3, b.left + b.width, 29)) << name;
        EXPECT_EQ(b.button->Caption(), "") << name;
        EXPECT_EQ(b.button->Glyph()->image().size(), b.glyph) << name;
        EXPECT_EQ(b.button->NumGlyphs(), b.numGlyphs) << name;
        EXPECT_EQ(b.button->Style(), b.style) << name;
        EXPECT_EQ(b.button->TabOrder(), b.tabOrder) << name;
    }
    EXPECT_EQ(form->FFBtn->Layout(), blGlyphRight);
    // The empty space between StopBtn and StartBtn is this label, 8 pixels wide. It must not size
    // itself, or the four buttons to its right would move with its width.
    EXPECT_EQ(form->Label5->BoundsRect(), Rect(147, 3, 155, 29));
    EXPECT_FALSE(form->Label5->AutoSize());
}

// The pictures as the compiled-in form file stores them: 256 colours (8 bits) for the loop
// glyph, 16 colours (4 bits) for the other glyphs and the icon.
TEST(FormFile, StoresThePicturesAtTheirColourDepths) {
    struct Picture {
        const char* owner; // the object whose picture follows; "" for the form's icon
        const char* property;
        int width;
        int height;
        int bitsPerPixel;
    };
    const Picture pictures[] = {
        {"", "Icon.Data", 32, 32, 4},          {"LoopBtn", "Glyph.Data", 36, 18, 8},
        {"PlayBtn", "Glyph.Data", 30, 12, 4},  {"StopBtn", "Glyph.Data", 20, 20, 4},
        {"StartBtn", "Glyph.Data", 30, 12, 4}, {"RRBtn", "Glyph.Data", 30, 12, 4},
        {"FFBtn", "Glyph.Data", 30, 12, 4},    {"EndBtn", "Glyph.Data", 30, 12, 4},
    };
    const std::string text(ExtractWndForm);
    for (const Picture& p : pictures) {
        // The colon ends the object's name, so a longer name with the same beginning does not
        // match. The icon belongs to the form itself, the outermost object, so its search starts
        // at the beginning of the text.
        const std::size_t object = *p.owner ? text.find(std::string("object ") + p.owner + ":") : 0;
        ASSERT_NE(object, std::string::npos) << p.owner;
        // Starting from the object's position matters because several objects have a property of
        // this name, and a search from the beginning would find the first one each time.
        const std::size_t open = text.find(std::string(p.property) + " = {", object);
        ASSERT_NE(open, std::string::npos) << p.owner;
        const std::size_t close = text.find('}', open);
        std::string digits;
        // Keeps the hexadecimal digits and drops the line breaks and indentation that the form
        // text puts between them.
        for (std::size_t i = text.find('{', open) + 1; i < close; ++i)
            if (std::isxdigit(static_cast<unsigned char>(text[i])))
                digits += text[i];
        std::vector<int> bytes;
        // Two digits make one byte, so "424D" becomes 0x42 and 0x4D. The bound i + 1 keeps the
        // pair inside the string even if the number of digits were odd.
        for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
            bytes.push_back(std::stoi(digits.substr(i, 2), nullptr, 16));
        // Stops the test before the reads below can run past the end. The sum is the length
        // prefix, the bitmap file header and the info header: 4 + 14 + 40 = 58 bytes.
        ASSERT_GT(bytes.size(), 4U + 14 + 40) << p.owner;
        // Reads 16 bits with the low byte first, so the bytes 24 00 give 0x0024 = 36. Width,
        // height and the length prefix are 32-bit fields, of which this takes the lower half; that
        // is enough for pictures this small.
        const auto word = [&](std::size_t at) {
            return bytes[at] | bytes[at + 1] << 8;
        };
        // The file's 32-bit length, then the file: "BM", the rest of the file header, the info
        // header.
        EXPECT_EQ(word(0), static_cast<int>(bytes.size() - 4)) << p.owner;
        EXPECT_EQ(bytes[4], 'B');
        EXPECT_EQ(bytes[5], 'M');
        // The offsets skip the 4-byte prefix and the 14-byte file header; the last term is the
        // field's place in the info header, where width is at 4, height at 8 and bits per pixel at
        // 14.
        EXPECT_EQ(word(4 + 14 + 4), p.width) << p.owner;
        EXPECT_EQ(word(4 + 14 + 8), p.height) << p.owner;
        EXPECT_EQ(word(4 + 14 + 14), p.bitsPerPixel) << p.owner;
    }
}

TEST_F(MainForm, StartsWithTheMovieControlsAndTheImageMenuDisabled) {
    // The list's type is spelled out because it mixes buttons and spin edits, from which the
    // compiler could not deduce a common pointer type.
    for (TControl* control : std::initializer_list<TControl*>{
             form->LoopBtn, form->PlayBtn, form->StopBtn, form->StartBtn, form->RRBtn, form->FFBtn,
             form->EndBtn, form->FromEdit, form->ToEdit, form->FrameEdit})
        EXPECT_FALSE(control->Enabled()) << control->Name();
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_EQ(form->Timer1->Interval(), 10U);

    // Called directly, without a movie, to show which controls the method switches. The image menu
    // has to be enabled separately.
    form->EnableMovieControls(true);
    for (TControl* control : std::initializer_list<TControl*>{
             form->LoopBtn, form->PlayBtn, form->StopBtn, form->StartBtn, form->RRBtn, form->FFBtn,
             form->EndBtn, form->FromEdit, form->ToEdit, form->FrameEdit})
        EXPECT_TRUE(control->Enabled()) << control->Name();
    EXPECT_FALSE(form->FrameMenu->Enabled()) << "the movie controls only";
}

TEST_F(MainForm, MenuCaptionsAndInitialStates) {
    struct Item {
        TMenuItem* item;
        const char* caption;
        bool enabled;
    };
    const Item top[] = {
        {form->FileMenu, "&File", true},
        {form->FrameMenu, "&Image", false},
        {form->View1, "&View", true},
        {form->About1, "&Help", true},
    };
    TMenuItem* bar = form->MainMenu1->Items();
    // An assertion rather than an expectation, because the loop below indexes both the menu bar
    // and top up to 4.
    ASSERT_EQ(bar->Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bar->Items(i), top[i].item);
        EXPECT_EQ(top[i].item->Caption(), top[i].caption);
        EXPECT_EQ(top[i].item->Enabled(), top[i].enabled) << top[i].caption;
    }

    // The outer order must match top, since the loop pairs menus[m] with top[m]. The items of the
    // image menu are enabled themselves; while no movie is open it is their disabled parent that
    // keeps them out of reach. A caption of "-" makes an item a separator line.
    const std::vector<std::vector<Item>> menus{
        {{form->Open1, "&Open AVI", true},
         {form->SaveAudioMenu, "Extract &Wave Audio ...", false},
         {form->N2, "-", true},
         {form->Exit1, "E&xit", true}},
        {{form->CopyImageMenu, "&Copy Image", true},
         {form->N3, "-", true},
         {form->SaveImageMenu, "&Save Image", true},
         {form->SaveXtoYmenu, "Save &Frame Images ...", true},
         {form->SaveAllmenu, "Save &All ...", true},
         {form->N1, "-", true},
         {form->PrintAsSeenMenu, "&Print Image", true},
         {form->PrinttoFitMenu, "P&rint Image to Fit", true}},
        {{form->ViewNormalMenu, "Show Image &Normal", true},
         {form->ViewFitMenu, "&Fit Image to View", true},
         {form->N4, "-", true},
         {form->DisplayLabelMenu, "Show Frame Time Display", true},
         {form->PlayControlMenu, "Show Frame Play Controls", true},
         {form->AviControlMenu, "Show AVI Play Controls", true}},
        {{form->AboutThis1, "About This ...", true}},
    };
    for (std::size_t m = 0; m < menus.size(); ++m) {
        TMenuItem* menu = top[m].item;
        ASSERT_EQ(menu->Count(), static_cast<int>(menus[m].size())) << menu->Caption();
        for (std::size_t i = 0; i < menus[m].size(); ++i) {
            const Item& expected = menus[m][i];
            EXPECT_EQ(menu->Items(static_cast<int>(i)), expected.item) << expected.caption;
            EXPECT_EQ(expected.item->Caption(), expected.caption);
            EXPECT_EQ(expected.item->Enabled(), expected.enabled) << expected.caption;
            // A shortcut of 0 means that the item has none.
            EXPECT_EQ(expected.item->ShortCut(), 0) << expected.caption;
        }
    }
}

TEST_F(MainForm, ViewMenuChecksFollowTheModeAndTheStrips) {
    const auto checks = [&] {
        // Clicks the View menu itself before reading, as a user opening it would, so the marks
        // compared are those shown at that moment.
        form->View1->Click();
        return std::vector<bool>{form->ViewNormalMenu->Checked(), form->ViewFitMenu->Checked(),
                                 form->DisplayLabelMenu->Checked(),
                                 form->PlayControlMenu->Checked(), form->AviControlMenu->Checked()};
    };
    // The first two values are the view modes, which exclude each other; the other three stand for
    // the readout, the play strip and the AVI strip, which can be hidden independently.
    EXPECT_EQ(checks(), (std::vector<bool>{true, false, true, true, true}));

    form->ViewFitMenu->Click();
    EXPECT_EQ(checks(), (std::vector<bool>{false, true, true, true, true}));

    form->DisplayLabelMenu->Click();
    EXPECT_FALSE(form->DisplayLabel->Visible());
    EXPECT_EQ(checks(), (std::vector<bool>{false, true, false, true, true}));

    // Switching the mode back and clicking the readout's item a second time must restore the
    // starting marks, which shows that the item toggles.
    form->ViewNormalMenu->Click();
    form->DisplayLabelMenu->Click();
    EXPECT_EQ(checks(), (std::vector<bool>{true, false, true, true, true}));
}

TEST_F(MainForm, HidingTheStripsLetsTheDisplayFillTheClientArea) {
    int resizes = 0;
    // The form's own handler is kept and called from the counting one, so that the display still
    // reacts to its resizes as it does in the program.
    const TNotifyEvent displayResize = form->Display->OnResize;
    form->Display->OnResize = [&](TObject* sender) {
        ++resizes;
        displayResize(sender);
    };

    // Each hidden strip gives its height to the display: the label's 16 moves the bottom from 252
    // to 268, the play strip's 56 moves the top to 0, and the AVI strip's 32 moves the bottom to
    // 300.
    form->DisplayLabelMenu->Click();
    EXPECT_EQ(form->Display->BoundsRect(), Rect(0, 56, 419, 268));
    form->PlayControlMenu->Click();
    EXPECT_EQ(form->Display->BoundsRect(), Rect(0, 0, 419, 268));
    form->AviControlMenu->Click();
    EXPECT_EQ(form->Display->BoundsRect(), Rect(0, 0, 419, 300));
    // One resize for each strip hidden; a higher count would mean that the layout passed through
    // intermediate sizes.
    EXPECT_EQ(resizes, 3);

    // The AVI strip comes back before the label, yet the label must end up below it again, at 284
    // to 300. The order of the bottom strips may not depend on which was shown first.
    form->AviControlMenu->Click();
    form->PlayControlMenu->Click();
    form->DisplayLabelMenu->Click();
    EXPECT_EQ(form->Display->BoundsRect(), Rect(0, 56, 419, 252));
    EXPECT_EQ(form->AVIControlPanel->BoundsRect(), Rect(0, 252, 419, 284));
    EXPECT_EQ(form->DisplayLabel->BoundsRect(), Rect(0, 284, 419, 300));
}

TEST_F(MainForm, AboutBoxStartsWithTheVersion) {
    // Must exist before the click, because it takes the place of the user: it records the message
    // box instead of leaving one waiting for an answer.
    testsupport::RecordingResponder responder;
    form->AboutThis1->Click();
    ASSERT_EQ(responder.boxes.size(), 1U);
    const std::string& text = responder.boxes[0].text;
    // If the text had no line break, find would give npos and substr the whole text. The next
    // check then fails, since it demands more than the version line.
    EXPECT_EQ(text.substr(0, text.find('\n')), "Stillpick Version 1.0");
    EXPECT_GT(text.size(), std::string("Stillpick Version 1.0").size());
    EXPECT_EQ(responder.boxes[0].caption, "Stillpick 1");
}

TEST_F(MainForm, CancellingTheOpenDialogChangesNothing) {
    testsupport::RecordingResponder responder; // no answer queued: the dialog is cancelled
    form->Open1->Click();
    ASSERT_EQ(responder.fileRequests.size(), 1U);
    // Tells an open dialog from a save dialog.
    EXPECT_FALSE(responder.fileRequests[0].save);
    EXPECT_EQ(responder.fileRequests[0].filter, "AVI File (*.AVI)|*.AVI");
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_TRUE(responder.boxes.empty());
    EXPECT_FALSE(form->PlayBtn->Enabled());
}

TEST_F(MainForm, OpenCommandRestoresTheCursorWhenNothingLoads) {
    testsupport::RecordingResponder responder;
    // This time the dialog is answered, so the command goes on to try the file and fails. The
    // cursor must be back to the default on that path too, not just after a cancel.
    responder.fileAnswers.push_back("/nonexistent/movie.avi");
    form->Open1->Click();
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(MainForm, NcHitTestHandlerMarksTheLeftEightPixels) {
    struct Case {
        // Signed, because a pointer left of the origin has a negative coordinate, as in the case
        // of -3.
        std::int16_t x;
        LONG expected;
    };
    // The cases 7 and 8 stand on either side of the limit.
    for (const Case c : {Case{-3, HTLEFT}, Case{0, HTLEFT}, Case{7, HTLEFT}, Case{8, HTCAPTION},
                         Case{200, HTCAPTION}}) {
        TWMNCHitTest m;
        m.Msg = WM_NCHITTEST;
        m.XPos = c.x;
        m.YPos = 4;
        // The result that the handler finds in the message. Below x = 8 it is replaced by HTLEFT,
        // the code for a window's left sizing border; from 8 on it must come back unchanged.
        m.Result = HTCAPTION;
        // The handler is called directly and returns the message, so the checks below read r and
        // also make sure that the coordinates were passed through.
        const TWMNCHitTest r = form->MRPanel1NCHitTest(form->Display, m);
        EXPECT_EQ(r.Result, c.expected) << c.x;
        EXPECT_EQ(r.XPos, c.x);
        EXPECT_EQ(r.YPos, 4);
    }
}

} // namespace
