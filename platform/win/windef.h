// SPDX-License-Identifier: GPL-3.0-or-later
// Basic Windows-style types shared by every layer of the platform.
//
// Records that the program stores or passes by size keep their 16-bit layouts (RECT has four
// 16-bit fields, as in the records of the multimedia and AVIFile interfaces); everything else uses
// the widths a 32-bit caller expects.
#pragma once

#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = std::uint32_t;
using BOOL = int;
using INT16 = std::int16_t;
using HRESULT = std::int32_t;
using WPARAM = WORD;
using LPARAM = LONG;
using LRESULT = LONG;
using FOURCC = DWORD;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// A window handle: a small integer naming a window of the toolkit; 0 names none.
enum class HWND : std::uint32_t {};
constexpr HWND HWND_NONE{0};

struct POINT {
    INT16 x;
    INT16 y;
};
static_assert(sizeof(POINT) == 4);

struct RECT {
    INT16 left;
    INT16 top;
    INT16 right;
    INT16 bottom;
};
static_assert(sizeof(RECT) == 8);

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
    return static_cast<FOURCC>(static_cast<BYTE>(a)) |
           (static_cast<FOURCC>(static_cast<BYTE>(b)) << 8) |
           (static_cast<FOURCC>(static_cast<BYTE>(c)) << 16) |
           (static_cast<FOURCC>(static_cast<BYTE>(d)) << 24);
}
