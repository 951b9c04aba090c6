// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Graphics.h"

#include <array>
#include <utility>

namespace vcl {
namespace {

// The classic desktop scheme, by system colour index.
constexpr std::array<TColor, 21> systemColors = {
    0xC0C0C0, // scroll bar
    0x808000, // background
    0x800000, // active caption
    0xFFFFFF, // inactive caption
    0xFFFFFF, // menu
    0xFFFFFF, // window
    0x000000, // window frame
    0x000000, // menu text
    0x000000, // window text
    0xFFFFFF, // caption text
    0xC0C0C0, // active border
    0xC0C0C0, // inactive border
    0xFFFFFF, // application workspace
    0x800000, // highlight
    0xFFFFFF, // highlight text
    0xC0C0C0, // button face
    0x808080, // button shadow
    0x808080, // grey text
    0x000000, // button text
    0x000000, // inactive caption text
    0xFFFFFF, // button highlight
};

const std::array<std::pair<TColor, const char*>, 37> names = {{
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
}};

} // namespace

TColor ColorToRGB(TColor color) {
    if (color >= 0)
        return color & 0xFFFFFF;
    const auto index = static_cast<std::uint32_t>(color) & 0xFF;
    return index < systemColors.size() ? systemColors[index] : 0;
}

std::uint32_t toArgb(TColor color) {
    const auto rgb = static_cast<std::uint32_t>(ColorToRGB(color));
    return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

std::optional<std::string> colorName(TColor color) {
    for (const auto& [c, n] : names)
        if (c == color)
            return std::string(n);
    return std::nullopt;
}

std::optional<TColor> colorFromName(std::string_view name) {
    for (const auto& [c, n] : names)
        if (name == n)
            return c;
    return std::nullopt;
}

} // namespace vcl
