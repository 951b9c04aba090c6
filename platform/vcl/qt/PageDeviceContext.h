// SPDX-License-Identifier: GPL-3.0-or-later
// The device context of a printer page: drawing goes onto the current page of a paged paint
// device (a Qt printer, a PDF writer) while a print job holds it open.
//
// The context does not own the device. Between begin() and end() its painter is active and every
// drawing call lands on the page, in device pixels from the top left corner of the printable area;
// outside a job drawing does nothing, while the device capabilities can be asked at any time.
// User-interface thread only.
#pragma once

#include "platform/win/gdi.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace vcl::qt {

class PageDeviceContext final : public win::DeviceContext {
public:
    explicit PageDeviceContext(QPagedPaintDevice& device)
        : m_device(device) {}

    // Starts the document; false when the device cannot be opened for output.
    bool begin();
    // Ends the document and sends it; false when the device reports a failure.
    bool end();
    bool active() const { return m_painter.isActive(); }

    void paint(const win::Rect& dirty, const std::function<void(win::Painter&)>& draw) override;
    int deviceCaps(int index) const override;

private:
    QPagedPaintDevice& m_device;
    QPainter m_painter;
};

} // namespace vcl::qt
