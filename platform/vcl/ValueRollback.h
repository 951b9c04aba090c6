// SPDX-License-Identifier: GPL-3.0-or-later
// Sets a variable for the length of a scope and gives it back its value at the end, however the
// scope is left. Internal to the library.
#pragma once

#include <utility>

namespace vcl::detail {

template <typename T>
class ValueRollback {
public:
    ValueRollback(T& variable, T value)
        : m_variable(variable)
        , m_saved(std::exchange(variable, std::move(value))) {}
    ValueRollback(const ValueRollback&) = delete;
    ValueRollback& operator=(const ValueRollback&) = delete;
    ~ValueRollback() { m_variable = std::move(m_saved); }

private:
    T& m_variable;
    T m_saved;
};

} // namespace vcl::detail
