// Alignment of child controls: order by alignment, the border width and bevels, hidden controls,
// re-alignment on show, hide and resize, and the size messages that follow.
#include "ToolkitFixture.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

using namespace vcl;

namespace {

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
    ASSERT_EQ(boundsOf(*label), Rect(3, 81, 197, 97));
    ASSERT_EQ(boundsOf(*bar), Rect(3, 49, 197, 81));
    label->Hide();
    EXPECT_EQ(boundsOf(*bar), Rect(3, 65, 197, 97));
    label->Show();
    EXPECT_EQ(boundsOf(*label), Rect(3, 81, 197, 97));
    EXPECT_EQ(boundsOf(*bar), Rect(3, 49, 197, 81));
    EXPECT_EQ(boundsOf(*client), Rect(3, 3, 197, 49));
}

TEST_F(AlignTest, ResizingTheParentRealignsAndSendsSizeOnlyToChangedChildren) {
    TPanel* top = child(alTop, 10, 10);
    TPanel* left = child(alLeft, 30, 10);
    TPanel* client = child(alClient, 10, 10);
    showForm();
    ASSERT_TRUE(client->HandleAllocated());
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
    EXPECT_EQ(topSizes, 0);
    EXPECT_EQ(leftSizes, 1);
    EXPECT_EQ(clientSizes, 1);

    host->SetWidth(300);
    EXPECT_EQ(boundsOf(*top), Rect(3, 3, 297, 13));
    EXPECT_EQ(boundsOf(*client), Rect(33, 13, 297, 147));
    EXPECT_EQ(topSizes, 1);
    EXPECT_EQ(leftSizes, 1);
    EXPECT_EQ(clientSizes, 2);
}

TEST_F(AlignTest, ResizingTheFormRealignsItsClientArea) {
    TPanel* client = child(alClient, 10, 10);
    host->SetAlign(alClient);
    showForm();
    form->widget()->resize(320, 200 + form->menuBarHeight());
    pump();
    EXPECT_EQ(form->ClientWidth(), 320);
    EXPECT_EQ(form->ClientHeight(), 200);
    EXPECT_EQ(boundsOf(*host), Rect(0, 0, 320, 200));
    EXPECT_EQ(boundsOf(*client), Rect(3, 3, 317, 197));
}

} // namespace
