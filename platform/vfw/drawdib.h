// SPDX-License-Identifier: GPL-3.0-or-later
// DrawDib: drawing packed DIBs into device contexts, with their palettes.
//
// A DrawDib context keeps the last frame it prepared (DDF_DONTDRAW) in a buffer of its own, so
// that DDF_UPDATE can draw it again, and the palette of the last 8-bit frame. Contexts are used on
// the user-interface thread.
#pragma once

#include "platform/win/dib.h"
#include "platform/win/gdi.h"
#include "platform/win/windef.h"

using HDRAWDIB = WORD;

constexpr UINT DDF_UPDATE = 0x0002;
constexpr UINT DDF_SAME_HDC = 0x0004;
constexpr UINT DDF_SAME_DRAW = 0x0008;
constexpr UINT DDF_DONTDRAW = 0x0010;
constexpr UINT DDF_ANIMATE = 0x0020;
constexpr UINT DDF_BUFFER = 0x0040;
constexpr UINT DDF_JUSTDRAWIT = 0x0080;
constexpr UINT DDF_FULLSCREEN = 0x0100;
constexpr UINT DDF_BACKGROUNDPAL = 0x0200;
constexpr UINT DDF_NOTKEYFRAME = 0x0400;
constexpr UINT DDF_HURRYUP = 0x0800;
constexpr UINT DDF_HALFTONE = 0x1000;

HDRAWDIB DrawDibOpen();
BOOL DrawDibClose(HDRAWDIB hdd);

// Draws `lpbi` (with its bits at `lpBits`, or right after the colour table when null) stretched
// into the destination rectangle; a source extent of -1, -1 takes the whole image.
BOOL DrawDibDraw(HDRAWDIB hdd, HDC hdc, int xDst, int yDst, int dxDst, int dyDst,
                 LPBITMAPINFOHEADER lpbi, void* lpBits, int xSrc, int ySrc, int dxSrc, int dySrc,
                 UINT wFlags);

// Realises the context's palette; returns the number of system palette entries that changed.
UINT DrawDibRealize(HDRAWDIB hdd, HDC hdc, BOOL fBackground);

// The palette of the last 8-bit frame drawn or prepared; owned by the context.
HPALETTE DrawDibGetPalette(HDRAWDIB hdd);
