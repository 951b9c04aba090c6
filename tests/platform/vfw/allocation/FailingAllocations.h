// SPDX-License-Identifier: GPL-3.0-or-later
// Fault injection for the tests of this executable: its operator new can be told to fail on the
// calling thread, as it does when memory runs out.
#pragma once

#include <cstddef>

namespace vfw::test {

// While it lives, the `n`th allocation on this thread from now (counting from 0) throws
// std::bad_alloc, and so does every one after it.
class FailingAllocations {
public:
    explicit FailingAllocations(std::size_t n);
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
    ~FailingAllocations();

    // Whether an allocation has failed.
    bool failed() const;
};

} // namespace vfw::test
