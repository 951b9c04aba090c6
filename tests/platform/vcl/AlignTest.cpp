// SPDX-License-Identifier: GPL-3.0-or-later
// Alignment of child controls: order by alignment, the border width and bevels, hidden controls,
// re-alignment on show, hide and resize, and the size messages that follow.
#include "ToolkitFixture.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/qt/QtWindow.h"

using namespace vcl;

namespace {

// Lays out child panels in a host panel and compares their bounds with edges worked out by hand.
// Most tests add children through child(), change something (visibility, alignment, border width,
// size) and check the bounds again, with no explicit call to realign. The host is 200 by 100 with
// a border width of 3 and no outer bevel, so aligned children share the area from (3, 3) to (197,
// 97) unless a test alters it. Rect takes left, top, right and bottom. Where stored positions
// matter, DisableAlign() and EnableAlign() enclose the creation of the children.
class AlignTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        host = new TPanel(form);
        host->SetParent(form);
        host->SetBevelOuter(bvNone);
        host->SetBounds(0, 0, 200, 100);
        host->SetBorderWidth(3);
    }

    // The parent is set last, so the child already has its position and alignment when it joins
    // the host. Of the size given, an aligned child keeps only the extent across its edge: the
    // height for alTop and alBottom, the width for alLeft and alRight.
    TPanel* child(TAlign align, int width, int height, int left = 0, int top = 0) {
        auto* p = new TPanel(form);
        p->SetBounds(left, top, width, height);
        p->SetAlign(align);
        p->SetParent(host);
        return p;
    }

    TPanel* host = nullptr;
};

TEST_F(AlignTest, PlacesTopBottomLeftRightThenClientInsideTheBorderWidth) {
    // Created in an order unlike the alignment order.
    TPanel* client = child(alClient, 10, 10);
    TPanel* left = child(alLeft, 30, 10);
    TPanel* bottom = child(alBottom, 10, 20);
    TPanel* top = child(alTop, 10, 10);
    TPanel* right = child(alRight, 40, 10);
    TPanel* fixed = child(alNone, 15, 16, 50, 60);

    // Top and bottom take the full width first, leaving 13 to 77 in height; left and right then
    // take 30 and 40 of the width, leaving 33 to 157 for the client. The alNone child keeps its
    // own bounds and takes no room.
    EXPECT_EQ(boundsOf(*top), Rect(3, 3, 197, 13));
    EXPECT_EQ(boundsOf(*bottom), Rect(3, 77, 197, 97));
    EXPECT_EQ(boundsOf(*left), Rect(3, 13, 33, 77));
    EXPECT_EQ(boundsOf(*right), Rect(157, 13, 197, 77));
    EXPECT_EQ(boundsOf(*client), Rect(33, 13, 157, 77));
    EXPECT_EQ(boundsOf(*fixed), Rect(50, 60, 65, 76));
}

TEST_F(AlignTest, BevelsNarrowTheAlignedArea) {
    host->SetBevelOuter(bvRaised);
    host->SetBevelInner(bvLowered);
    host->SetBevelWidth(2);
    TPanel* client = child(alClient, 10, 10);
    // Two bevels of 2 and the border width of 3 make 7 on every side: 200 - 7 = 193 and 100 - 7 =
    // 93.
    EXPECT_EQ(boundsOf(*client), Rect(7, 7, 193, 93));
}

TEST_F(AlignTest, SidesStackByStoredPositionNearestTheEdgeFirst) {
    // As a form is loaded: positions stored first, alignment applied at the end.
    host->DisableAlign();
    TPanel* lowerBottom = child(alBottom, 10, 10, 0, 80);
    TPanel* upperBottom = child(alBottom, 10, 20, 0, 40);
    TPanel* rightmost = child(alRight, 20, 10, 150, 0);
    TPanel* innerRight = child(alRight, 10, 10, 100, 0);
    TPanel* innerTop = child(alTop, 10, 5, 0, 30);
    TPanel* outerTop = child(alTop, 10, 7, 0, 0);
    host->EnableAlign();
    // The tops were created inner first, so it is the stored position that puts outerTop at the
    // edge: 3 + 7 = 10, then 10 + 5 = 15. From below, 97 - 10 = 87 and 87 - 20 = 67, which leaves
    // 15 to 67 for the right side.
    EXPECT_EQ(boundsOf(*outerTop), Rect(3, 3, 197, 10));
    EXPECT_EQ(boundsOf(*innerTop), Rect(3, 10, 197, 15));
    EXPECT_EQ(boundsOf(*lowerBottom), Rect(3, 87, 197, 97));
    EXPECT_EQ(boundsOf(*upperBottom), Rect(3, 67, 197, 87));
    EXPECT_EQ(boundsOf(*rightmost), Rect(177, 15, 197, 67));
    EXPECT_EQ(boundsOf(*innerRight), Rect(167, 15, 177, 67));
}

TEST_F(AlignTest, HiddenControlsTakeNoRoomAndShowingOneRealigns) {
    TPanel* top = child(alTop, 10, 10);
    TPanel* strip = child(alBottom, 10, 20);
    TPanel* label = child(alBottom, 10, 16);
    TPanel* client = child(alClient, 10, 10);
    // Added after the strip with no position of its own, the label stacks above it.
    EXPECT_EQ(boundsOf(*strip), Rect(3, 77, 197, 97));
    EXPECT_EQ(boundsOf(*label), Rect(3, 61, 197, 77));

    struct Case {
        TControl* hidden;
        TRect client;
    };
    // With the strip hidden, the label drops to the edge and the client ends at 97 - 16 = 81; with
    // the label hidden it ends at 97 - 20 = 77. With both shown it ends at 97 - 36 = 61, in
    // whichever order they stack.
    for (const Case& c : {Case{top, Rect(3, 3, 197, 61)}, Case{strip, Rect(3, 13, 197, 81)},
                          Case{label, Rect(3, 13, 197, 77)}}) {
        c.hidden->Hide();
        EXPECT_EQ(boundsOf(*client), c.client);
        c.hidden->Show();
        EXPECT_EQ(boundsOf(*client), Rect(3, 13, 197, 61));
    }
}

TEST_F(AlignTest, AControlShownAgainGoesNearestItsEdgeAmongEquals) {
    // The readout strip of the main window: the label below the button bar. Hidden, the bar
    // moves down into its place; shown again, the label goes back below the bar.
    TPanel* client = child(alClient, 10, 10);
    TPanel* bar = child(alBottom, 10, 32, 0, 50);
    TPanel* label = child(alBottom, 10, 16, 0, 90);
    // The label was added second, but its stored bottom edge of 90 + 16 = 106 lies below the bar's
    // 97, so it takes the edge and the bar moves up by 16.
    ASSERT_EQ(boundsOf(*label), Rect(3, 81, 197, 97));
    ASSERT_EQ(boundsOf(*bar), Rect(3, 49, 197, 81));
    label->Hide();
    // The bar's bottom edge is now 97, the same as the label's when it was hidden, so position
    // alone no longer tells which of them belongs at the edge.
    EXPECT_EQ(boundsOf(*bar), Rect(3, 65, 197, 97));
    label->Show();
    EXPECT_EQ(boundsOf(*label), Rect(3, 81, 197, 97));
    EXPECT_EQ(boundsOf(*bar), Rect(3, 49, 197, 81));
    EXPECT_EQ(boundsOf(*client), Rect(3, 3, 197, 49));
}

TEST_F(AlignTest, AStripHiddenAndShownAgainReturnsToItsPlaceOnEverySide) {
    // Two strips per side, stored top to bottom or left to right as a form file has them, and
    // in that order among the parent's controls.
    struct Case {
        TAlign align;
        int size[2];
        int position[2];
        TRect bounds[2];
    };
    // For alTop and alLeft the first strip is nearest the edge, for alBottom and alRight the
    // second. On the right, the second strip takes 197 - 30 = 167 to 197 and the first 167 - 40 =
    // 127 to 167.
    const Case cases[] = {
        {alTop, {10, 20}, {0, 50}, {Rect(3, 3, 197, 13), Rect(3, 13, 197, 33)}},
        {alBottom, {20, 10}, {40, 80}, {Rect(3, 67, 197, 87), Rect(3, 87, 197, 97)}},
        {alLeft, {30, 40}, {0, 100}, {Rect(3, 3, 33, 97), Rect(33, 3, 73, 97)}},
        {alRight, {40, 30}, {100, 150}, {Rect(127, 3, 167, 97), Rect(167, 3, 197, 97)}},
    };
    for (const Case& c : cases) {
        // For top and bottom strips, size and position mean height and top; for left and right
        // ones, width and left.
        const bool vertical = c.align == alTop || c.align == alBottom;
        TPanel* strips[2];
        host->DisableAlign(); // as a form is loaded
        for (int i = 0; i < 2; ++i)
            strips[i] = vertical ? child(c.align, 10, c.size[i], 0, c.position[i])
                                 : child(c.align, c.size[i], 10, c.position[i], 0);
        TPanel* client = child(alClient, 10, 10);
        host->EnableAlign();
        const TRect clientBounds = boundsOf(*client);
        ASSERT_EQ(boundsOf(*strips[0]), c.bounds[0]) << static_cast<int>(c.align);
        ASSERT_EQ(boundsOf(*strips[1]), c.bounds[1]) << static_cast<int>(c.align);
        // Each strip alone, then both in either order, hidden and shown again.
        const std::vector<std::vector<int>> hideShow = {{0}, {1}, {0, 1}, {1, 0}};
        // The rounds run on the same strips without a reset, so a misplacement in one would carry
        // into the next. Hiding strip 0 and then strip 1 on the alTop side is a hard case: strip 1
        // has moved up to 3 before it is hidden, so both have the same top when they are shown,
        // and strip 0 still has to come first.
        for (const auto& order : hideShow)
            for (const auto& showFirst : {order, std::vector<int>(order.rbegin(), order.rend())}) {
                for (int i : order)
                    strips[i]->Hide();
                for (int i : showFirst)
                    strips[i]->Show();
                for (int i = 0; i < 2; ++i)
                    EXPECT_EQ(boundsOf(*strips[i]), c.bounds[i])
                        << static_cast<int>(c.align) << " strip " << i << " after hiding "
                        << order.size() << " starting with " << order[0];
                EXPECT_EQ(boundsOf(*client), clientBounds);
            }
        // Strips left in the host would take room from those of the next side.
        for (TPanel* p : {strips[0], strips[1], client})
            delete p;
    }
}

TEST_F(AlignTest, AStripReturnsToItsPlaceWhateverOrderTheControlsWereCreatedIn) {
    // Stored positions against the parent's control order: the strip nearest the edge was
    // created last on two sides and first on the other two.
    struct Case {
        TAlign align;
        int position[2]; // of the strip created first, then of the second
    };
    // On each side the strip created first lies further down or to the right, the reverse of the
    // order in the test above.
    for (const Case& c : {Case{alTop, {50, 0}}, Case{alBottom, {80, 40}}, Case{alLeft, {100, 0}},
                          Case{alRight, {150, 100}}}) {
        const bool vertical = c.align == alTop || c.align == alBottom;
        host->DisableAlign();
        TPanel* strips[2];
        // The strips are 10 and 20 in size, so an exchange of places shows in their bounds.
        for (int i = 0; i < 2; ++i)
            strips[i] = vertical ? child(c.align, 10, 10 + 10 * i, 0, c.position[i])
                                 : child(c.align, 10 + 10 * i, 10, c.position[i], 0);
        host->EnableAlign();
        // The first layout is the reference here: the test asks whether the strips come back to
        // it, not where it lies.
        const TRect placed[2] = {boundsOf(*strips[0]), boundsOf(*strips[1])};
        for (const auto& hide : std::vector<std::vector<int>>{{0}, {1}, {0, 1}, {1, 0}})
            for (const auto& show : {hide, std::vector<int>(hide.rbegin(), hide.rend())}) {
                for (int i : hide)
                    strips[i]->Hide();
                for (int i : show)
                    strips[i]->Show();
                for (int i = 0; i < 2; ++i)
                    EXPECT_EQ(boundsOf(*strips[i]), placed[i])
                        << static_cast<int>(c.align) << " strip " << i << " after hiding "
                        << hide.size() << " starting with " << hide[0] << ", showing " << show[0]
                        << " first";
            }
        for (TPanel* p : strips)
            delete p;
    }
}

TEST_F(AlignTest, ChangingTheBorderWidthOrAChildsAlignmentRealigns) {
    TPanel* top = child(alTop, 10, 10);
    TPanel* side = child(alNone, 25, 10, 50, 50);
    TPanel* client = child(alClient, 10, 10);
    host->SetBorderWidth(8);
    EXPECT_EQ(boundsOf(*top), Rect(8, 8, 192, 18));
    EXPECT_EQ(boundsOf(*client), Rect(8, 18, 192, 92));
    side->SetAlign(alLeft);
    EXPECT_EQ(boundsOf(*side), Rect(8, 18, 33, 92));
    EXPECT_EQ(boundsOf(*client), Rect(33, 18, 192, 92));
    side->SetAlign(alNone);
    // Losing its alignment does not bring back the bounds from before alLeft. The panel also stops
    // taking room, so the client spreads underneath it.
    EXPECT_EQ(boundsOf(*side), Rect(8, 18, 33, 92)) << "keeps where it was put";
    EXPECT_EQ(boundsOf(*client), Rect(8, 18, 192, 92));
    host->SetBorderWidth(0);
    EXPECT_EQ(boundsOf(*top), Rect(0, 0, 200, 10));
    EXPECT_EQ(boundsOf(*client), Rect(0, 10, 200, 100));
}

TEST_F(AlignTest, AControlHiddenBeforeItsParentIsShownTakesNoRoom) {
    TPanel* hidden = child(alTop, 10, 30);
    hidden->Hide();
    TPanel* client = child(alClient, 10, 10);
    host->SetAlign(alClient);
    showForm();
    // The host fills the form's client area of 400 by 300, so its border leaves 3 to 397 and 3 to
    // 297. Showing the panel of height 30 then moves the client's top to 33.
    EXPECT_EQ(boundsOf(*client), Rect(3, 3, 397, 297));
    EXPECT_FALSE(vcl::qt::widgetOf(*hidden)->isVisible());
    hidden->Show();
    EXPECT_EQ(boundsOf(*client), Rect(3, 33, 397, 297));
    EXPECT_TRUE(vcl::qt::widgetOf(*hidden)->isVisible());
}

TEST_F(AlignTest, ResizingTheParentRealignsAndSendsSizeOnlyToChangedChildren) {
    TPanel* top = child(alTop, 10, 10);
    TPanel* left = child(alLeft, 30, 10);
    TPanel* client = child(alClient, 10, 10);
    showForm();
    ASSERT_TRUE(client->HandleAllocated());
    // The handlers are attached after the form is shown, so the first layout is not counted.
    int topSizes = 0, leftSizes = 0, clientSizes = 0;
    top->OnResize = [&](TObject*) {
        ++topSizes;
    };
    left->OnResize = [&](TObject*) {
        ++leftSizes;
    };
    client->OnResize = [&](TObject*) {
        ++clientSizes;
    };

    host->SetHeight(150);
    EXPECT_EQ(boundsOf(*client), Rect(33, 13, 197, 147));
    // A taller host leaves the top panel at 3 to 13 with its old width, while left and client now
    // reach down to 150 - 3 = 147.
    EXPECT_EQ(topSizes, 0);
    EXPECT_EQ(leftSizes, 1);
    EXPECT_EQ(clientSizes, 1);

    host->SetWidth(300);
    EXPECT_EQ(boundsOf(*top), Rect(3, 3, 297, 13));
    EXPECT_EQ(boundsOf(*client), Rect(33, 13, 297, 147));
    // The counts run on from the first resize. A wider host stretches top and client but not the
    // left panel, whose count stays at 1.
    EXPECT_EQ(topSizes, 1);
    EXPECT_EQ(leftSizes, 1);
    EXPECT_EQ(clientSizes, 2);
}

TEST_F(AlignTest, ResizingTheFormRealignsItsClientArea) {
    TPanel* client = child(alClient, 10, 10);
    host->SetAlign(alClient);
    showForm();
    // The form's widget includes the menu bar, so its height is added to get a client area of
    // exactly 200.
    vcl::qt::widgetOf(*form)->resize(320, 200 + form->menuBarHeight());
    pump();
    EXPECT_EQ(form->ClientWidth(), 320);
    EXPECT_EQ(form->ClientHeight(), 200);
    EXPECT_EQ(boundsOf(*host), Rect(0, 0, 320, 200));
    EXPECT_EQ(boundsOf(*client), Rect(3, 3, 317, 197));
}

} // namespace
