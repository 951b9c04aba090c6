// SPDX-License-Identifier: GPL-3.0-or-later
// TMRPanel: the program's panel. A VCL panel that the user can drag by its client area when
// Moveable, with four frames chosen by CBorderStyle when its window is made, and events raised
// after the panel has handled a size change, a move, a paint, a hit test or dropped files.
//
// Every event runs synchronously inside the panel's window procedure on the user-interface
// thread, after the base panel has handled the message completely.
#pragma once

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Messages.h"

#include <cstdint>
#include <functional>

enum class TMyBorderStyle : std::uint8_t { cbsNone, cbsSingle, cbsSizeable, cbsDialog };
using enum TMyBorderStyle;

// Gets a copy of the hit-test message with client coordinates and returns the record that
// replaces it, result included.
using TWMNCHITTESTEvent =
    std::function<vcl::TWMNCHitTest(vcl::TObject* Sender, vcl::TWMNCHitTest M)>;
// Gets a copy of the dropped-files message; what it returns is not used.
using TWMNDropFilesEvent = std::function<vcl::TMessage(vcl::TObject* Sender, vcl::TMessage M)>;

class TMRPanel : public vcl::TPanel {
public:
    explicit TMRPanel(vcl::TComponent* AOwner);
    ~TMRPanel() override = default;

    const vcl::ComponentClass& metaClass() const override;
    static const vcl::ComponentClass& classInfo();

    // Takes effect at the next hit test: the client area then reports itself as a caption.
    bool Moveable() const { return m_moveable; }
    void SetMoveable(bool moveable);
    // Every assignment remakes the window once it exists, also one of the current value.
    TMyBorderStyle CBorderStyle() const { return m_borderStyle; }
    void SetCBorderStyle(TMyBorderStyle style);

    // The panel's own resize event; the base panel's event of the same name stays unassigned.
    vcl::TNotifyEvent OnResize;
    vcl::TNotifyEvent OnMove;
    vcl::TNotifyEvent OnPaint;
    TWMNCHITTESTEvent OnNCHitTest;
    TWMNDropFilesEvent OnDroped;

protected:
    void CreateParams(vcl::TCreateParams& Params) override;

    void WMSize(vcl::TWMSize& Message) override;
    void WMMove(vcl::TWMMove& Message) override;
    void WMPaint(vcl::TWMPaint& Message) override;
    void WMNCHitTest(vcl::TWMNCHitTest& Message) override;
    void WMDropFiles(vcl::TMessage& Message) override;

private:
    bool m_moveable = false;
    TMyBorderStyle m_borderStyle = cbsNone;
};
