// SPDX-License-Identifier: GPL-3.0-or-later
// The device context over a control's surface: drawing in client coordinates, the changed part
// shown at the screen's pace. Internal to the library.
#pragma once

#include "platform/vcl/Controls.h"

namespace vcl::detail {

class SurfaceDeviceContext final : public win::DeviceContext {
public:
    explicit SurfaceDeviceContext(TControl& control)
        : m_control(control) {}

    void paint(const win::Rect& dirty, const std::function<void(win::Painter&)>& draw) override;
    bool writePixels(const win::Rect& dirty, const PixelWriter& write) override;
    int deviceCaps(int index) const override;
    win::Rect clipBox() const override;
    HWND window() const override { return m_control.windowHandle(); }

private:
    win::Point clientOffset() const;
    // The part of the surface that drawing `dirty` (client coordinates) may change.
    win::Rect changedArea(const win::Rect& dirty) const;

    TControl& m_control;
};

} // namespace vcl::detail
