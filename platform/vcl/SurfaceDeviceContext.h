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

    void paint(const QRect& dirty, const std::function<void(QPainter&)>& draw) override;
    bool writePixels(const QRect& dirty, const PixelWriter& write) override;
    int deviceCaps(int index) const override;
    QRect clipBox() const override;
    HWND window() const override { return m_control.windowHandle(); }

private:
    QPoint clientOffset() const;
    // The part of the surface that drawing `dirty` (client coordinates) may change.
    QRect changedArea(const QRect& dirty) const;

    TControl& m_control;
};

} // namespace vcl::detail
