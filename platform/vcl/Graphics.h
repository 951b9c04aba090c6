// SPDX-License-Identifier: GPL-3.0-or-later
// Colours, fonts, brushes, pens, canvases, bitmaps and icons.
//
// A TCanvas draws into one device context (a control's surface, a bitmap's image, a printer
// page); `Handle()` is that HDC for the platform's drawing calls. A TBitmap owns its image and
// its canvas. All of these are used on the user-interface thread.
#pragma once

#include "platform/vcl/Classes.h"
#include "platform/vcl/FileReplace.h"
#include "platform/win/BitmapDib.h"
#include "platform/win/Image.h"
#include "platform/win/Painter.h"
#include "platform/win/gdi.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace vcl {

// 0x00BBGGRR, or a system colour (0x80000000 | index) resolved by ColorToRGB.
using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

constexpr TColor systemColor(int index) {
    return static_cast<TColor>(0x80000000u | static_cast<std::uint32_t>(index));
}
constexpr TColor clScrollBar = systemColor(0);
constexpr TColor clBackground = systemColor(1);
constexpr TColor clActiveCaption = systemColor(2);
constexpr TColor clInactiveCaption = systemColor(3);
constexpr TColor clMenu = systemColor(4);
constexpr TColor clWindow = systemColor(5);
constexpr TColor clWindowFrame = systemColor(6);
constexpr TColor clMenuText = systemColor(7);
constexpr TColor clWindowText = systemColor(8);
constexpr TColor clCaptionText = systemColor(9);
constexpr TColor clActiveBorder = systemColor(10);
constexpr TColor clInactiveBorder = systemColor(11);
constexpr TColor clAppWorkSpace = systemColor(12);
constexpr TColor clHighlight = systemColor(13);
constexpr TColor clHighlightText = systemColor(14);
constexpr TColor clBtnFace = systemColor(15);
constexpr TColor clBtnShadow = systemColor(16);
constexpr TColor clGrayText = systemColor(17);
constexpr TColor clBtnText = systemColor(18);
constexpr TColor clInactiveCaptionText = systemColor(19);
constexpr TColor clBtnHighlight = systemColor(20);

// The RGB value of a colour, system colours resolved to the classic desktop scheme.
TColor ColorToRGB(TColor color);
// The colour as drawing takes it: opaque 0xFFRRGGBB.
std::uint32_t toArgb(TColor color);
// The identifier of a named colour (clGray, clBtnFace ...), if it has one.
std::optional<std::string> colorName(TColor color);
std::optional<TColor> colorFromName(std::string_view name);

using TFontStyles = std::uint32_t;
constexpr TFontStyles fsBold = 1u << 0;
constexpr TFontStyles fsItalic = 1u << 1;
constexpr TFontStyles fsUnderline = 1u << 2;
constexpr TFontStyles fsStrikeOut = 1u << 3;

enum class TFontPitch { fpDefault, fpVariable, fpFixed };
using enum TFontPitch;

// A font description. Height < 0 is the character height in pixels; Height > 0 the cell height.
// "System" stands for the desktop's default sans-serif, bold. OnChange runs after every change.
class TFont : public TPersistent {
public:
    TFont();

    const std::string& Name() const { return m_name; }
    void SetName(const std::string& name);
    int Height() const { return m_height; }
    void SetHeight(int height);
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles style);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TFontPitch Pitch() const { return m_pitch; }
    void SetPitch(TFontPitch pitch);

    void Assign(const TFont& other);
    bool operator==(const TFont& other) const;

    // What drawing asks the desktop for.
    win::Font toFont() const;

    TNotifyEvent OnChange;

private:
    void changed();

    std::string m_name;
    int m_height;
    TFontStyles m_style = 0;
    TColor m_color = clWindowText;
    TFontPitch m_pitch = fpDefault;
};

enum class TBrushStyle { bsSolid, bsClear };

class TBrush : public TPersistent {
public:
    TColor Color() const { return m_color; }
    void SetColor(TColor color) { m_color = color; }
    TBrushStyle Style() const { return m_style; }
    void SetStyle(TBrushStyle style) { m_style = style; }

private:
    TColor m_color = clWhite;
    TBrushStyle m_style = TBrushStyle::bsSolid;
};

// Drawing on a device context with the current brush and font. The device context is owned
// elsewhere (by the control, bitmap or print job) and outlives the canvas's use of it.
class TCanvas : public TPersistent {
public:
    explicit TCanvas(win::DeviceContext* dc = nullptr)
        : m_dc(dc) {}

    HDC Handle() const { return m_dc; }
    void setHandle(win::DeviceContext* dc) { m_dc = dc; }

    TBrush* Brush() { return &m_brush; }
    TFont* Font() { return &m_font; }

    void FillRect(const TRect& rect);

private:
    win::DeviceContext* m_dc;
    TBrush m_brush;
    TFont m_font;
};

// An off-screen picture with a canvas. Setting a size keeps the overlapping pixels; new pixels
// are white. `Palette` is the palette handed to the bitmap (it keeps its own copy). `Handle` names
// the picture with that palette for GetDIBSizes and GetDIB; it lives as long as the bitmap. A
// frame that DrawDib draws unstretched over the whole bitmap is kept as DrawDib prepared it, its
// rows shared rather than copied, until something else draws on the bitmap. A bitmap that nothing
// draws into any more may be saved and freed on another thread than the one that drew it: saving
// only reads the picture.
class TBitmap : public TPersistent {
public:
    TBitmap();
    ~TBitmap() override;

    int Width() const { return m_width; }
    void SetWidth(int width);
    int Height() const { return m_height; }
    void SetHeight(int height);
    bool Empty() const { return m_width == 0 || m_height == 0; }

    TCanvas* Canvas() { return &m_canvas; }
    HBITMAP Handle() const { return &m_bitmap; }

    HPALETTE Palette() const { return m_palette.get(); }
    // Takes a copy of `palette` (null clears it).
    void SetPalette(HPALETTE palette);

    // A Windows BMP file holding exactly the bitmap's pixels: 8-bit with the palette's colour table
    // when the palette holds every pixel's colour, 24-bit otherwise. The file is replaced whole or
    // not at all: throws EFCreateError when it cannot be created, EWriteError when writing fails.
    void SaveToFile(const std::string& fileName) const;
    // The same BMP file through `sink`, in pieces; false as soon as the sink fails.
    bool SaveToStream(const FileSink& sink) const;
    // Loads a BMP from memory; form files store glyphs this way, with or without a 4-byte
    // length before the file header.
    void LoadFromData(std::span<const std::uint8_t> data);

    const win::Image& image() const { return m_bitmap.image(); }
    // The pixels of `image`, opaque.
    void setImage(const win::Image& image);

    TNotifyEvent OnChange;

private:
    void resize(int width, int height);
    void attachCanvas();

    int m_width = 0;
    int m_height = 0;
    std::unique_ptr<win::Palette> m_palette;
    win::Bitmap m_bitmap;
    std::unique_ptr<win::BitmapDeviceContext> m_dc;
    TCanvas m_canvas;
};

// The sizes of the uncompressed DIB that GetDIB makes of `bitmap` with its own palette: the header
// with its colour table, and the rows.
void GetDIBSizes(HBITMAP bitmap, int& InfoHeaderSize, DWORD& ImageSize);
// Converts `bitmap` into an uncompressed DIB: 8-bit with `palette`'s colour table when it holds
// every pixel's colour, 24-bit otherwise. `BitmapInfo` and `Bits` must have the sizes GetDIBSizes
// gives for the same bitmap and palette. False for a null bitmap.
bool GetDIB(HBITMAP bitmap, HPALETTE palette, void* BitmapInfo, void* Bits);

// A window icon: a picture, nothing more.
class TIcon : public TPersistent {
public:
    const win::Image& image() const { return m_image; }
    void setImage(const win::Image& image) { m_image = image; }
    bool Empty() const { return m_image.isNull(); }

private:
    win::Image m_image;
};

} // namespace vcl
