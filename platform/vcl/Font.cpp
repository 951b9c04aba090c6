// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Graphics.h"

#include <algorithm>

namespace vcl {

// The default control font: the desktop's sans-serif at 11 pixels (8 points).
TFont::TFont()
    : m_name("MS Sans Serif")
    , m_height(-11) {}

void TFont::SetName(const std::string& name) {
    if (name == m_name)
        return;
    m_name = name;
    changed();
}

void TFont::SetHeight(int height) {
    if (height == m_height)
        return;
    m_height = height;
    changed();
}

void TFont::SetStyle(TFontStyles style) {
    if (style == m_style)
        return;
    m_style = style;
    changed();
}

void TFont::SetColor(TColor color) {
    if (color == m_color)
        return;
    m_color = color;
    changed();
}

void TFont::SetPitch(TFontPitch pitch) {
    if (pitch == m_pitch)
        return;
    m_pitch = pitch;
    changed();
}

// Copies the fields directly instead of calling the setters, so OnChange fires once, with the font
// complete.
void TFont::Assign(const TFont& other) {
    if (*this == other)
        return;
    m_name = other.m_name;
    m_height = other.m_height;
    m_style = other.m_style;
    m_color = other.m_color;
    m_pitch = other.m_pitch;
    changed();
}

bool TFont::operator==(const TFont& other) const {
    return m_name == other.m_name && m_height == other.m_height && m_style == other.m_style &&
           m_color == other.m_color && m_pitch == other.m_pitch;
}

win::Font TFont::toFont() const {
    // "System" and "MS Sans Serif" are the desktop's own font.
    const bool system = m_name == "System";
    win::Font font;
    if (!system && m_name != "MS Sans Serif" && m_pitch != fpFixed)
        font.face = m_name;
    // A positive height is the cell height: the character height is about 80% of it.
    const int pixels = m_height < 0 ? -m_height : std::max(1, m_height * 4 / 5);
    font.pixelHeight = std::max(1, pixels);
    font.bold = system || (m_style & fsBold);
    font.italic = m_style & fsItalic;
    font.underline = m_style & fsUnderline;
    font.strikeOut = m_style & fsStrikeOut;
    font.fixedPitch = m_pitch == fpFixed;
    return font;
}

void TFont::changed() {
    if (OnChange)
        OnChange(this);
}

} // namespace vcl
