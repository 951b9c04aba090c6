// SPDX-License-Identifier: GPL-3.0-or-later
// Little-endian fields of RIFF structures, read from and written into byte buffers.
#pragma once

#include "platform/win/windef.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace vfw::riff {

inline std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t le64(const std::uint8_t* p) {
    return le32(p) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
}

// Appends little-endian fields to a buffer that is being built.
class ByteWriter {
public:
    void u16(std::uint16_t v) {
        m_bytes.push_back(static_cast<std::uint8_t>(v));
        m_bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void u64(std::uint64_t v) {
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    }
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + size);
    }
    void zeros(std::size_t count) { m_bytes.resize(m_bytes.size() + count, 0); }
    // Overwrites a 32-bit field written earlier, e.g. a chunk size once its data is known.
    void patch32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            m_bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    std::size_t size() const { return m_bytes.size(); }
    const std::vector<std::uint8_t>& data() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

constexpr FOURCC fccRIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC fccLIST = mmioFOURCC('L', 'I', 'S', 'T');
constexpr FOURCC fccJUNK = mmioFOURCC('J', 'U', 'N', 'K');

} // namespace vfw::riff
