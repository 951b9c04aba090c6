// SPDX-License-Identifier: GPL-3.0-or-later
// Device contexts and palettes: the drawing targets behind HDC and HPALETTE.
//
// A device context stands for one drawing target (an image, a control's persistent surface, a
// printer page). It is owned by whoever made it (a bitmap, a canvas, a print job) and used from the
// user-interface thread only. Drawing goes through `paint`, which hands out a painter clipped to
// the target; targets on screen schedule a repaint of the changed area afterwards.
#pragma once

#include "platform/win/Geometry.h"
#include "platform/win/Image.h"
#include "platform/win/Painter.h"
#include "platform/win/SharedDib.h"
#include "platform/win/dib.h"
#include "platform/win/windef.h"

#include <functional>
#include <memory>
#include <vector>

namespace win {

class DeviceContext {
public:
    DeviceContext() = default;
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;
    virtual ~DeviceContext() = default;

    // Runs `draw` with a painter on the target. `dirty` bounds what `draw` changes, in device
    // pixels; a target on screen shows that area at the next pass of the event loop.
    virtual void paint(const Rect& dirty, const std::function<void(Painter&)>& draw) = 0;

    // Writes straight into the target's pixels, without a painter, where it has them: runs
    // `write` with the target's image, the part of it that may change (`dirty` cut to the target,
    // in the image's pixels) and where the context's origin lies in the image, then shows that part
    // as `paint` does. False, with nothing run, for a target without such pixels (a printer page);
    // by default there are none.
    using PixelWriter = std::function<void(Image& image, const Rect& changed, Point origin)>;
    virtual bool writePixels(const Rect& dirty, const PixelWriter& write);

    // Takes `dib`, drawn unstretched over `destination`, as the target's pixels without converting
    // them, where the target can keep a DIB as its picture (a bitmap) and `destination` is the
    // whole of it, of the DIB's size. False, with nothing done, otherwise; by default always.
    virtual bool keepDib(const Rect& destination, const std::shared_ptr<const SharedDib>& dib);

    // The value GetDeviceCaps reports for `index` (HORZRES, VERTRES, BITSPIXEL, ...).
    virtual int deviceCaps(int index) const = 0;

    // The part of the target that drawing can change, in the context's coordinates: a window's
    // client area rather than the whole screen its capabilities describe. By default the extent
    // HORZRES by VERTRES.
    virtual Rect clipBox() const;

    // The window this context draws into; HWND_NONE for images and printer pages.
    virtual HWND window() const { return HWND_NONE; }
};

// A device context over an image that the caller owns and keeps alive.
class ImageDeviceContext final : public DeviceContext {
public:
    explicit ImageDeviceContext(Image& image)
        : m_image(image) {}

    void paint(const Rect& dirty, const std::function<void(Painter&)>& draw) override;
    bool writePixels(const Rect& dirty, const PixelWriter& write) override;
    int deviceCaps(int index) const override;

    Image& image() { return m_image; }

private:
    Image& m_image;
};

// What GetDeviceCaps reports for a target of `size` pixels at the screen's resolution, 32 bits a
// pixel: an image or a bitmap.
int imageDeviceCaps(Size size, int index);

// A logical palette: the colour entries of a palettized image.
struct Palette {
    std::vector<RGBQUAD> entries;
};

} // namespace win

using HDC = win::DeviceContext*;
using HPALETTE = win::Palette*;

// GetDeviceCaps indices.
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;

constexpr int RC_PALETTE = 0x0100;
constexpr int RC_STRETCHDIB = 0x2000;

constexpr DWORD SRCCOPY = 0x00CC0020;

int GetDeviceCaps(HDC dc, int index);

// Draws the DIB `info` with rows `bits` onto `dc`, its source rectangle (origin at the lower left
// of a bottom-up DIB) stretched over the destination rectangle. Only DIB_RGB_COLORS and SRCCOPY are
// supported. Returns the number of rows drawn, 0 on failure.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);

// The device context over `window`'s client area, owned by the window; null for a handle that names
// no window or a window that draws nothing. User-interface thread only; hand it back with
// ReleaseDC.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
