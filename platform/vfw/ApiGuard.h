// SPDX-License-Identifier: GPL-3.0-or-later
// The rule of the C-style surfaces (AVIFile, the frame reader, DrawDib): no C++ exception leaves
// them. Each call runs its work through one of these guards. Any thread.
#pragma once

#include "platform/vfw/avifile.h"

#include <new>
#include <type_traits>

namespace vfw {

// Runs `body`, turning an exception into the result code AVIFile uses for it.
template <class Body>
HRESULT guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return AVIERR_MEMORY;
    } catch (...) {
        return AVIERR_INTERNAL;
    }
}

// Like `guarded` for calls whose failure is a value such as -1, a null pointer or FALSE.
template <class Body, class Result = std::invoke_result_t<Body&>>
Result guardedValue(std::type_identity_t<Result> failure, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

} // namespace vfw
