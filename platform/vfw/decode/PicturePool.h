// SPDX-License-Identifier: GPL-3.0-or-later
// Memory for the pictures libavcodec decodes into, handed out again once a picture is let go.
//
// The frame cache keeps decoded pictures for as long as its budget allows, so libavcodec's own
// pool, which belongs to the codec context and gets a buffer back only when the last reference
// drops, never reuses one; it also zero-fills every new buffer, page by page, before the decoder
// writes it again. This pool maps large planes from the system, which hands them out zero-filled
// and populated, lives as long as any buffer of its own does (the cache may
// keep pictures after the decoder is gone) and keeps a few buffers that came back, pictures the
// cache let go of, for the next pictures of the same size. Used by the decoder's threads at once.
#pragma once

#include "platform/vfw/decode/FfmpegPtr.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace vfw::decode {

class PicturePool : public std::enable_shared_from_this<PicturePool> {
public:
    // Buffers that came back and are kept for reuse, at most, unless keepSpares asks more: four
    // pictures of three planes.
    static constexpr std::size_t maxSpares = 12;
    // Planes of a picture, for keepSpares: the most its formats have.
    static constexpr std::size_t planesPerPicture = 3;
    // Planes from this size on are mapped; smaller ones come from av_malloc, so that a cache full
    // of small pictures does not run into the system's limit on mappings.
    static constexpr std::size_t mappedFrom = std::size_t{128} << 10;

    // Makes the pool `context`'s source of picture buffers; before avcodec_open2. The pool must
    // be owned by a shared_ptr and outlive the context, which holds it without owning it.
    void install(AVCodecContext& context);

    std::size_t spares() const;
    // Keeps as many spares as `pictures` pictures take (at least maxSpares): the pictures the
    // frame cache may keep, so that those it lets go are what the decoder writes the next ones
    // into, not fresh memory. Spares beyond that go at once.
    void keepSpares(std::size_t pictures);

private:
    struct Release {
        std::size_t mapped; // bytes mapped, or 0 for av_malloc's memory
        void operator()(std::uint8_t* p) const;
    };
    using Memory = std::unique_ptr<std::uint8_t, Release>;
    struct Spare {
        std::size_t size;
        Memory memory;
    };

    static int getBuffer(AVCodecContext* context, AVFrame* frame, int flags);
    static void giveBack(void* lease, std::uint8_t* data);
    static Memory allocate(std::size_t size);
    // A buffer of `size` bytes, reused when one came back, else new and zero-filled; null when
    // out of memory.
    AVBufferRef* take(std::size_t size);
    void keep(std::size_t size, Memory memory);

    mutable std::mutex m_mutex;
    std::vector<Spare> m_spares; // oldest first
    std::size_t m_maxSpares = maxSpares;
};

} // namespace vfw::decode
