// SPDX-License-Identifier: GPL-3.0-or-later
// Window message records: the 12-byte 16-bit layouts that message handlers receive.
//
// `TMessage` is the general record; the others are views of the same 12 bytes for one message.
// Dispatch converts between them with std::bit_cast and writes the view's result back.
#pragma once

#include "platform/win/winuser.h"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace vcl {

#pragma pack(push, 1)

struct TMessage {
    std::uint16_t Msg = 0;
    std::uint16_t WParam = 0;
    std::int32_t LParam = 0;
    std::int32_t Result = 0;
};
static_assert(sizeof(TMessage) == 12);
static_assert(offsetof(TMessage, WParam) == 2 && offsetof(TMessage, LParam) == 4 &&
              offsetof(TMessage, Result) == 8);

struct TWMNCHitTest {
    std::uint16_t Msg = 0;
    std::uint16_t Unused = 0;
    std::int16_t XPos = 0;
    std::int16_t YPos = 0;
    std::int32_t Result = 0;
};
static_assert(sizeof(TWMNCHitTest) == 12);
static_assert(offsetof(TWMNCHitTest, XPos) == 4 && offsetof(TWMNCHitTest, YPos) == 6 &&
              offsetof(TWMNCHitTest, Result) == 8);

// WM_SIZE: the new client size.
struct TWMSize {
    std::uint16_t Msg = 0;
    std::uint16_t SizeType = 0;
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
    std::int32_t Result = 0;
};
static_assert(sizeof(TWMSize) == 12);

// WM_MOVE: the new position of the client area, in the parent's client coordinates.
struct TWMMove {
    std::uint16_t Msg = 0;
    std::uint16_t Unused = 0;
    std::int16_t XPos = 0;
    std::int16_t YPos = 0;
    std::int32_t Result = 0;
};
static_assert(sizeof(TWMMove) == 12);

// WM_PAINT: no arguments the handlers use.
struct TWMPaint {
    std::uint16_t Msg = 0;
    std::uint16_t DC = 0;
    std::int32_t Unused = 0;
    std::int32_t Result = 0;
};
static_assert(sizeof(TWMPaint) == 12);

#pragma pack(pop)

constexpr std::uint16_t SIZE_RESTORED = 0;

constexpr LPARAM MAKELONG(int low, int high) {
    return static_cast<LPARAM>(
        (static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16) |
        static_cast<std::uint16_t>(low));
}
constexpr std::uint16_t LOWORD(LPARAM value) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFF);
}
constexpr std::uint16_t HIWORD(LPARAM value) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) >> 16);
}

template <class View>
View messageView(const TMessage& message) {
    static_assert(sizeof(View) == sizeof(TMessage));
    return std::bit_cast<View>(message);
}

template <class View>
TMessage messageRecord(const View& view) {
    static_assert(sizeof(View) == sizeof(TMessage));
    return std::bit_cast<TMessage>(view);
}

} // namespace vcl
