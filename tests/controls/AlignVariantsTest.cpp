// SPDX-License-Identifier: GPL-3.0-or-later
// TABitbtn and TASpinEdit read from a form file: the published Align lines buttons up like
// panels, and a spin edit without it stays where it was stored.
#include "controls/Abbtn.h"
#include "controls/Aspedit.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "tests/support/FreeComponent.h"

#include <gtest/gtest.h>
#include <memory>

using namespace vcl;
using testsupport::FreeComponent;

namespace {

// The stored bounds already agree with the alignment: Bar's height of 32 less a border of 3 at top
// and bottom leaves the buttons' 26. Edit has no Align line, so it shows what the control does by
// default.
constexpr std::string_view bar = R"(object Form: TForm
  Width = 427
  Height = 346
  object Bar: TPanel
    Left = 0
    Top = 0
    Width = 419
    Height = 32
    Align = alBottom
    BevelOuter = bvNone
    BorderWidth = 3
    object First: TABitbtn
      Left = 3
      Top = 3
      Width = 48
      Height = 26
      Align = alLeft
    end
    object Narrow: TABitbtn
      Left = 51
      Top = 3
      Width = 20
      Height = 26
      Align = alLeft
    end
  end
  object Top: TPanel
    Left = 0
    Top = 0
    Width = 419
    Height = 56
    Align = alTop
    object Edit: TASpinEdit
      Left = 201
      Top = 24
      Width = 80
      Height = 26
      MaxValue = 0
      MinValue = 0
      Value = 0
    end
  end
end
)";

// Each test gets a form of its own, read from the text above and shown, so resizing a panel in one
// test can't affect another.
class AlignedVariants : public testing::Test {
protected:
    void SetUp() override {
        ReadComponent(*m_form, bar);
        m_form->Show();
    }

    template <class T>
    T* find(const char* name) {
        // The name is the one given after "object" in the form text.
        return m_form->FindComponent<T>(name);
    }

    // Created without an owner, so the pointer alone has to free it.
    std::unique_ptr<TForm, FreeComponent> m_form{new TForm(nullptr)};
};

TEST_F(AlignedVariants, ButtonsLineUpFromTheLeftInsideTheBorderWidth) {
    auto* first = find<TABitbtn>("First");
    auto* narrow = find<TABitbtn>("Narrow");
    ASSERT_TRUE(first && narrow);
    EXPECT_EQ(first->Align(), alLeft);
    // Right and bottom are left plus width and top plus height: 3 + 48 = 51 and 3 + 26 = 29.
    // Narrow starts at that 51, directly after First.
    EXPECT_EQ(first->BoundsRect(), Rect(3, 3, 51, 29));
    EXPECT_EQ(narrow->BoundsRect(), Rect(51, 3, 71, 29));

    // The bar grows: the buttons keep their widths and take its full inner height.
    find<TPanel>("Bar")->SetHeight(50);
    // The inner height is now 50 - 2 * 3 = 44, so the bottom edge is 3 + 44 = 47, while left and
    // right stay put.
    EXPECT_EQ(first->BoundsRect(), Rect(3, 3, 51, 47));
    EXPECT_EQ(narrow->BoundsRect(), Rect(51, 3, 71, 47));
}

TEST_F(AlignedVariants, SpinEditWithoutAlignStaysWhereItWasStored) {
    auto* edit = find<TASpinEdit>("Edit");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->Align(), alNone);
    EXPECT_EQ(edit->BoundsRect(), Rect(201, 24, 281, 50));
    // Growing the parent from 56 to 80 makes it lay out its children again, which would move or
    // stretch an edit that had taken on an alignment.
    find<TPanel>("Top")->SetHeight(80);
    EXPECT_EQ(edit->BoundsRect(), Rect(201, 24, 281, 50));
}

TEST(AlignProperty, IsStoredOnlyWhenItDiffersFromAlNone) {
    std::unique_ptr<TABitbtn, FreeComponent> button{new TABitbtn(nullptr)};
    std::unique_ptr<TASpinEdit, FreeComponent> edit{new TASpinEdit(nullptr)};
    button->SetName("B");
    edit->SetName("E");
    // The whole text is searched, which works because neither the class names nor the names B and
    // E contain "Align".
    EXPECT_EQ(WriteComponent(*button).find("Align"), std::string::npos);
    EXPECT_EQ(WriteComponent(*edit).find("Align"), std::string::npos);
    // Two different values, so that each control must write its own and not a fixed one.
    button->SetAlign(alLeft);
    edit->SetAlign(alRight);
    EXPECT_NE(WriteComponent(*button).find("Align = alLeft"), std::string::npos);
    EXPECT_NE(WriteComponent(*edit).find("Align = alRight"), std::string::npos);
}

} // namespace
