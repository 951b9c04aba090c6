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
//
// Fresh memory is dear where the decoder asks for it: a frame thread takes its picture's buffers
// before the next frame thread may start, so that mapping them lengthens the path from one
// picture to the next (at 480p a fresh picture costs more than decoding one). A run that will keep
// many pictures has them readied beforehand by a thread of the pool's own (prepare), beside the
// decoder's, which leave processors idle while they wait for each other.
#pragma once

#include "platform/vfw/decode/FfmpegPtr.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace vfw::decode {

class PicturePool : public std::enable_shared_from_this<PicturePool> {
public:
    PicturePool() = default;
    PicturePool(const PicturePool&) = delete;
    PicturePool& operator=(const PicturePool&) = delete;
    ~PicturePool();

    // Buffers that came back and are kept for reuse, at most, unless keepSpares asks more: four
    // pictures of three planes.
    static constexpr std::size_t maxSpares = 12;
    // Planes of a picture, for keepSpares: the most its formats have.
    static constexpr std::size_t planesPerPicture = 3;
    // Planes from this size on are mapped, populated at once; smaller ones come from av_malloc, so
    // that a cache full of small pictures does not run into the system's limit on mappings.
    static constexpr std::size_t mappedFrom = std::size_t{32} << 10;

    // Makes the pool `context`'s source of picture buffers; before avcodec_open2. The pool must
    // be owned by a shared_ptr and outlive the context, which holds it without owning it.
    void install(AVCodecContext& context);

    std::size_t spares() const;
    // Keeps as many spares as `pictures` pictures take (at least maxSpares): the pictures the
    // frame cache may keep, so that those it lets go are what the decoder writes the next ones
    // into, not fresh memory. Spares beyond that go at once.
    void keepSpares(std::size_t pictures);
    // Lets every spare go, and keeps none of the buffers that come back until keepSpares is called
    // again: the decoder waits, parked, for a reader that may never come.
    void releaseSpares();
    // Readies spares on the pool's own thread, pictures of the size the decoder took last, until
    // the buffers handed out and the spares make `pictures` pictures, readying no more than that
    // many and no more spares than it keeps: a run is about to hold that many at once. Replaces
    // what an earlier call asked and has not been readied yet. Never throws.
    void prepare(std::size_t pictures) noexcept;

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
    // The pool's own thread: readies the pictures prepare asked for, one at a time.
    void readyPictures();
    // True while prepare's request is not met and one more picture's spares fit; under the lock.
    bool readyingPays() const;

    mutable std::mutex m_mutex;
    std::vector<Spare> m_spares; // oldest first
    std::size_t m_maxSpares = maxSpares;
    std::array<std::size_t, 4> m_lastPicture{}; // the plane sizes of the picture taken last
    std::size_t m_lastPlanes = 0;               // its planes; 0 before the first
    std::size_t m_handedOut = 0;                // buffers out of the pool, not back yet
    std::size_t m_toReady = 0;                  // pictures prepare may still ready
    std::size_t m_readyUpTo = 0;                // buffers out and spares it readies up to
    bool m_closing = false;
    std::condition_variable m_wake;
    std::thread m_readier; // started by the first prepare; never holds a lease on the pool
};

} // namespace vfw::decode
