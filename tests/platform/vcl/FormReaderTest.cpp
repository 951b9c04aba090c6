// SPDX-License-Identifier: GPL-3.0-or-later
// The form file: components created by class name, stored properties assigned through their
// setters before any window exists, handlers and fields bound by name, defaults left out when a
// component is written, and errors that name their line.
#include "platform/vcl/FormReader.h"

#include "ToolkitFixture.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/qt/QtWindow.h"

using namespace vcl;

namespace {

// A panel that records, for each assignment of its published Probe, whether a window existed
// (its own or the form's), and the Probe value its first window was created with.
class ProbePanel : public TPanel {
public:
    using TPanel::TPanel;

    // The static is built on the first call and shared by later ones. It ties the name
    // "TProbePanel", as spelled in the form text, to a function that creates the panel for a given
    // owner.
    static const ComponentClass& classInfo() {
        static const ComponentClass info(
            "TProbePanel", [](TComponent* owner) { return new ProbePanel(owner); },
            [] {
                // The list starts from the TPanel properties, so stored lines such as Align, Color
                // and OnClick are still known for this class. Without them the reader would reject
                // those lines as properties that do not exist.
                auto p = inheritProperties(TPanel::classInfo());
                // The last argument, 0, is the declared default: a Probe of 0 is left out when the
                // panel is written, while 3 is stored.
                p.push_back(property::integer<ProbePanel>("Probe", &ProbePanel::Probe,
                                                          &ProbePanel::SetProbe, 0));
                return p;
            }());
        return info;
    }
    // Gives code that holds a base pointer the entry of the real class, so that the panel is
    // described with Probe and not as a plain TPanel.
    const ComponentClass& metaClass() const override { return classInfo(); }

    int Probe() const { return m_probe; }
    // Adds an entry on each call, even for an unchanged value, so the length of the list counts
    // the assignments. A list of exactly {false} therefore means one assignment, made while
    // neither window existed.
    void SetProbe(int probe) {
        m_probe = probe;
        // The owner is checked with dynamic_cast before the static_cast, so a panel with no owner,
        // or with one that is not a form, reports just its own window.
        windowsAtAssignment.push_back(HandleAllocated() ||
                                      (Owner() && dynamic_cast<TForm*>(Owner()) &&
                                       static_cast<TForm*>(Owner())->HandleAllocated()));
    }

    std::vector<bool> windowsAtAssignment;
    std::optional<int> probeAtCreation;

protected:
    void CreateParams(TCreateParams& params) override {
        TPanel::CreateParams(params);
        // A window created again later must not replace the value, because the tests ask what the
        // first one saw.
        if (!probeAtCreation)
            probeAtCreation = m_probe;
    }

private:
    int m_probe = 0;
};

// The stored sizes differ on purpose from the aligned ones: Rest is stored as 100 by 100 at 0,0
// and has to end up below Strip. The label is nested in Strip, which makes Strip its parent while
// the form owns both. In the strings, a doubled quote stands for one quote and #32 is the
// character with code 32, a space, so the label reads "Play From:".
constexpr std::string_view formText = R"(object Main: TForm
  Left = 10
  Top = 20
  Width = 300
  Height = 200
  Caption = 'It''s a form'
  object Strip: TProbePanel
    Left = 0
    Top = 0
    Width = 300
    Height = 40
    Align = alTop
    Color = clGray
    Probe = 7
    OnClick = StripClick
    object Caption: TLabel
      Left = 4
      Top = 5
      Width = 60
      Height = 16
      Caption = 'Play'#32'From:'
      Font.Color = clLime
      Font.Style = [fsBold]
      ParentFont = False
    end
  end
  object Rest: TProbePanel
    Left = 0
    Top = 0
    Width = 100
    Height = 100
    Align = alClient
    Probe = 3
  end
end
)";

// Holds the bindings that connect names in the form text to this fixture. The two panel pointers
// stay null until a test calls ReadComponent with these bindings, and the handler adds its sender
// to clicked.
class FormReaderTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // The class has to be registered before a test reads the text, since the reader can create
        // a TProbePanel just from its name.
        RegisterClass(ProbePanel::classInfo());
        bindings.handler<TNotifyEvent>("StripClick",
                                       [this](TObject* sender) { clicked.push_back(sender); });
        // The pointer is bound by reference: the reader fills it when it meets the object with
        // this name, and a bound name that is not in the text makes the read fail.
        bindings.field("Strip", strip);
        bindings.field("Rest", rest);
    }

    FormBindings bindings;
    ProbePanel* strip = nullptr;
    ProbePanel* rest = nullptr;
    std::vector<TObject*> clicked;
};

TEST_F(FormReaderTest, AssignsEveryPropertyBeforeAnyWindowAndAlignsAtTheEnd) {
    ReadComponent(*form, formText, bindings);
    // Both pointers are dereferenced below, so the test stops here if the read left one of them
    // null.
    ASSERT_TRUE(strip && rest);
    EXPECT_EQ(form->Name(), "Main");
    EXPECT_EQ(form->Caption(), "It's a form");
    EXPECT_EQ(strip->Parent(), form);
    EXPECT_EQ(strip->Owner(), form);
    EXPECT_EQ(strip->windowsAtAssignment, std::vector<bool>{false});
    EXPECT_EQ(rest->windowsAtAssignment, std::vector<bool>{false});
    // Reading alone creates no windows; they come with showForm further down.
    EXPECT_FALSE(form->HandleAllocated());
    EXPECT_FALSE(strip->HandleAllocated());

    auto* caption = form->FindComponent<TLabel>("Caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->Parent(), strip);
    EXPECT_EQ(caption->Caption(), "Play From:");
    EXPECT_EQ(caption->Font()->Color(), clLime);
    EXPECT_EQ(caption->Font()->Style(), fsBold);

    // Aligned once everything is read, inside the client area the stored outer size gives.
    EXPECT_EQ(strip->BoundsRect(), Rect(0, 0, form->ClientWidth(), 40));
    // Rest starts at y = 40, the height of Strip, and takes what is left of the client area, so
    // its stored 100 by 100 is overridden.
    EXPECT_EQ(rest->BoundsRect(), Rect(0, 40, form->ClientWidth(), form->ClientHeight()));
    EXPECT_EQ(strip->Color(), clGray);

    showForm();
    // The member is an optional, so this also fails if CreateParams never ran for the panel.
    EXPECT_EQ(strip->probeAtCreation, 7) << "the first window has the loaded values";
    EXPECT_EQ(rest->probeAtCreation, 3);
}

TEST_F(FormReaderTest, BindsHandlersByNameAndWritesTheNameBack) {
    ReadComponent(*form, formText, bindings);
    showForm();
    // The point is the middle of the 40 pixel high strip and lies to the right of the label, which
    // starts at x = 4 and is about 60 wide, so the strip itself gets the click.
    QTest::mouseClick(vcl::qt::widgetOf(*strip), Qt::LeftButton, {}, QPoint(150, 20));
    EXPECT_EQ(clicked, std::vector<TObject*>{strip});
    // A bound function has no name of its own, so the component must remember the name it was
    // bound under for the writer to store it.
    const std::string written = WriteComponent(*strip);
    EXPECT_NE(written.find("OnClick = StripClick"), std::string::npos) << written;
    EXPECT_EQ(WriteComponent(*rest).find("OnClick"), std::string::npos);
}

TEST_F(FormReaderTest, WritingLeavesOutDefaultsAndReadsBackToTheSameText) {
    ReadComponent(*form, formText, bindings);
    const std::string written = WriteComponent(*rest);
    EXPECT_NE(written.find("object Rest: TProbePanel"), std::string::npos) << written;
    EXPECT_NE(written.find("Align = alClient"), std::string::npos) << written;
    EXPECT_NE(written.find("Probe = 3"), std::string::npos) << written;
    // None of these properties appears in the stored text for Rest, so reading and aligning it
    // must not make them look changed.
    for (const char* absent : {"Color =", "BevelOuter =", "Visible =", "Enabled =", "TabOrder ="})
        EXPECT_EQ(written.find(absent), std::string::npos) << absent << " in\n" << written;
    EXPECT_NE(written.find("Caption = ''"), std::string::npos) << "no declared default: stored";

    rest->SetProbe(0); // the declared default
    EXPECT_EQ(WriteComponent(*rest).find("Probe ="), std::string::npos);

    // A whole form written and read into a new one gives the same components and values.
    const std::string whole = WriteComponent(*form);
    // The copy is a second form with its own bindings. Reusing the fixture's bindings would point
    // strip and rest at the new panels, and the comparisons below would then compare the copy with
    // itself.
    auto* copy = new TForm(Application);
    FormBindings again;
    int copyClicks = 0;
    again.handler<TNotifyEvent>("StripClick", [&](TObject*) { ++copyClicks; });
    ReadComponent(*copy, whole, again);
    auto* copiedStrip = copy->FindComponent<ProbePanel>("Strip");
    auto* copiedLabel = copy->FindComponent<TLabel>("Caption");
    ASSERT_TRUE(copiedStrip && copiedLabel);
    EXPECT_EQ(copy->Caption(), "It's a form");
    EXPECT_EQ(copiedStrip->BoundsRect(), strip->BoundsRect());
    EXPECT_EQ(copiedStrip->Probe(), 7);
    EXPECT_EQ(copiedStrip->Color(), clGray);
    EXPECT_EQ(copiedLabel->Parent(), copiedStrip);
    EXPECT_EQ(copiedLabel->Caption(), "Play From:");
    EXPECT_EQ(copiedLabel->Font()->Style(), fsBold);
    // The label's colour was never set, so the copy must not come back with a fixed colour:
    // changing the strip to black has to change the label as well.
    EXPECT_TRUE(copiedLabel->ParentColor()) << "the label still takes the strip's colour";
    copiedStrip->SetColor(clBlack);
    EXPECT_EQ(copiedLabel->Color(), clBlack);
    EXPECT_EQ(copiedStrip->boundHandlerName("OnClick"), "StripClick");
    // Frees the form along with the components it owns, so copiedStrip and copiedLabel must not be
    // used after this.
    FreeAndNil(copy);
}

TEST_F(FormReaderTest, ErrorsNameWhatAndWhere) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"object F: TForm\n  object P: TNoSuchPanel\n  end\nend\n",
         "Class TNoSuchPanel not found on line 2"},
        {"object F: TForm\n  Width = 10\n  Colour = clRed\nend\n",
         "Property Colour does not exist in TForm on line 3"},
        {"object F: TForm\n  object P: TPanel\n    OnClick = Missing\n  end\nend\n",
         "Handler Missing not found on line 3"},
        {"object F: TForm\n  object P: TPanel\n", "Unexpected end of the form on line 3"},
        {"object F: TForm\n  object P: TPanel\n    Align = alSideways\n  end\nend\n",
         "Invalid property value for Align: alSideways on line 3"},
        {"object F: TForm\n  object P: TPanel\n    Width = 'wide'\n  end\nend\n",
         "Invalid property value for Width: 'wide' on line 3"},
    };
    for (const Case& c : cases) {
        auto* target = new TForm(Application);
        try {
            // No bindings are passed, so a handler name in the text, such as Missing, cannot be
            // found.
            ReadComponent(*target, c.text);
            ADD_FAILURE() << "read without an error:\n" << c.text;
        } catch (const EReadError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        // A failed read leaves the form with the caller, together with whatever was created before
        // the error, so it is freed on both paths.
        FreeAndNil(target);
    }

    // A field that the form expects but the file lacks.
    FormBindings expecting;
    TPanel* missing = nullptr;
    expecting.field("Missing", missing);
    auto* target = new TForm(Application);
    // The text itself is well formed; the error comes from the bound name Missing, which no object
    // in it has.
    EXPECT_THROW(ReadComponent(*target, "object F: TForm\nend\n", expecting), EReadError);
    FreeAndNil(target);
}

} // namespace
