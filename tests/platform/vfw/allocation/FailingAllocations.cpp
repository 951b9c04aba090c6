// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/platform/vfw/allocation/FailingAllocations.h"

#include <cstdlib>
#include <new>

namespace {

// Replaces the global allocation operators with ones built on malloc and free, and keeps a
// countdown that a FailingAllocations object arms and disarms. While armed, each allocation uses
// up one of the allowed ones, and at zero operator new throws.
struct Countdown {
    bool armed = false;
    std::size_t left = 0;
    bool failed = false;
};

thread_local Countdown countdown;

} // namespace

namespace vfw::test {

FailingAllocations::FailingAllocations(std::size_t n) {
    countdown = {true, n, false};
}

FailingAllocations::~FailingAllocations() {
    countdown.armed = false;
}

bool FailingAllocations::failed() const {
    return countdown.failed;
}

} // namespace vfw::test

void* operator new(std::size_t size) {
    if (countdown.armed) {
        // left stays at 0 once reached; with n = 2, two allocations succeed and all later ones
        // throw.
        if (countdown.left == 0) {
            countdown.failed = true;
            throw std::bad_alloc();
        }
        --countdown.left;
    }
    // malloc(0) may return null, which would look like exhausted memory.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    return ::operator new(size);
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete[](void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
