// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing surface that device contexts hand out: what the toolkit's controls, DrawDib and the
// GDI calls draw with, in the context's coordinates, clipped to the part being drawn. The desktop's
// drawing engine implements it (platform/vcl/qt); a painter lives for one drawing pass.
#pragma once

#include "platform/win/Geometry.h"
#include "platform/win/Image.h"
#include "platform/win/windef.h"

#include <cstdint>
#include <functional>
#include <string>

// DrawText formats.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOPREFIX = 0x0800; // "&" is a character, not the mark of an accelerator

namespace win {

// A font as drawing asks for it.
struct Font {
    std::string face; // empty: the desktop's own
    int pixelHeight = 11;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool fixedPitch = false; // the desktop's fixed-pitch font, whatever the face
};

class Painter {
public:
    Painter() = default;
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;
    virtual ~Painter() = default;

    // Colours are 0xAARRGGBB; opaque ones cover what was there, others blend over it.
    virtual void fillRect(const Rect& area, std::uint32_t argb) = 0;
    // A line one pixel wide from `from` to `to`, both included.
    virtual void drawLine(Point from, Point to, std::uint32_t argb) = 0;
    // A frame one pixel wide on the outermost pixels of `area`; dotted sets every other pixel.
    virtual void frameRect(const Rect& area, std::uint32_t argb, bool dotted = false) = 0;
    // `source` of `image` stretched over `destination`, each pixel the nearest of the source, an
    // image with alpha blended over what is there.
    virtual void drawImage(const Rect& destination, const ImageView& image, const Rect& source) = 0;
    // `text` in `area`, placed by `format` (DT_ values); without DT_NOPREFIX an "&" underlines the
    // character after it.
    virtual void drawText(const Rect& area, const std::string& text, const Font& font,
                          std::uint32_t argb, UINT format) = 0;
};

// Runs `draw` with a painter on `image`, clipped to `clip` (in the image's pixels), its
// coordinates moved by `origin`: (0, 0) of the painter is `origin` of the image.
void paintImage(Image& image, const Rect& clip, Point origin,
                const std::function<void(Painter&)>& draw);

// The box drawText lays `text` out in with `format`: on one line, or with DT_WORDBREAK wrapped to
// `width`.
Size textExtent(const std::string& text, const Font& font, UINT format, int width = 0);
// How far `text` advances on one line, and the height of a line of `font`.
Size textLine(const std::string& text, const Font& font);

} // namespace win
