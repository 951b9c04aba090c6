// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets share: the input written to a file of the process's own, and numbers drawn
// from the input's bytes, so that a finding replays.
#pragma once

#include "platform/win/windef.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzzinput {

// Writes the input to a file named .wav (when it says WAVE) or .avi; removes it when it goes.
class InputFile {
public:
    InputFile(const std::uint8_t* data, std::size_t size) {
        const bool wave =
            size >= 12 && std::string_view(reinterpret_cast<const char*>(data) + 8, 4) == "WAVE";
        const char* dir = std::getenv("TMPDIR");
        m_path = std::string(dir ? dir : "/tmp") + "/stillpick-fuzz-" + std::to_string(::getpid()) +
                 (wave ? ".wav" : ".avi");
        if (FILE* out = std::fopen(m_path.c_str(), "wb")) {
            std::fwrite(data, 1, size, out);
            std::fclose(out);
        }
    }
    ~InputFile() { std::remove(m_path.c_str()); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Numbers in [0, length) in an order that depends on every byte of the input and on nothing else.
class Order {
public:
    Order(const std::uint8_t* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i)
            m_state = (m_state ^ data[i]) * 0x100000001B3ull; // FNV-1a
    }
    LONG next(LONG length) {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<LONG>((m_state >> 33) % static_cast<std::uint64_t>(length));
    }

private:
    std::uint64_t m_state = 0xCBF29CE484222325ull;
};

} // namespace fuzzinput
