// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/decode/PicturePool.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <array>
#include <iterator>
#include <sys/mman.h>

namespace vfw::decode {

namespace {

// What libavcodec's own buffers add after each plane: room for SIMD reads and writes past its end,
// for the widest stride alignment any build of it uses.
constexpr std::size_t planePadding = 16 + 64 - 1;

// A plane layout as libavcodec's own get_buffer2 makes it: dimensions aligned for the codec, line
// sizes widened together (never one plane alone) until each meets its alignment.
struct Layout {
    std::array<int, 4> linesize{};
    std::array<std::size_t, 4> size{};
    int planes = 0;
};

bool layoutFor(AVCodecContext& context, const AVFrame& frame, Layout& layout) {
    const auto format = static_cast<AVPixelFormat>(frame.format);
    int width = frame.width;
    int height = frame.height;
    int align[AV_NUM_DATA_POINTERS];
    avcodec_align_dimensions2(&context, &width, &height, align);
    bool unaligned = true;
    while (unaligned) {
        if (av_image_fill_linesizes(layout.linesize.data(), format, width) < 0)
            return false;
        width += width & ~(width - 1); // the lowest set bit: the next try is aligned further
        unaligned = false;
        for (int i = 0; i < 4; ++i)
            unaligned |= align[i] > 0 && layout.linesize[static_cast<std::size_t>(i)] % align[i];
    }
    std::array<ptrdiff_t, 4> linesizes{};
    std::copy(layout.linesize.begin(), layout.linesize.end(), linesizes.begin());
    std::array<std::size_t, 4> sizes{};
    if (av_image_fill_plane_sizes(sizes.data(), format, height, linesizes.data()) < 0)
        return false;
    layout.planes = 0;
    for (std::size_t i = 0; i < 4 && sizes[i] > 0; ++i) {
        layout.size[i] = sizes[i] + planePadding;
        layout.planes = static_cast<int>(i) + 1;
    }
    return layout.planes > 0;
}

// Formats this pool lays out as libavcodec does; any other goes to libavcodec's own buffers.
bool handled(const AVCodecContext& context, const AVFrame& frame) {
    if (frame.width <= 0 || frame.height <= 0)
        return false;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    return desc && (context.codec->capabilities & AV_CODEC_CAP_DR1) && !context.hw_frames_ctx &&
           !(desc->flags &
             (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM));
}

} // namespace

// The pool kept alive by every buffer it has handed out, and the buffer's size.
struct Lease {
    std::shared_ptr<PicturePool> pool;
    std::size_t size;
};

PicturePool::~PicturePool() {
    {
        const std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_all();
    if (m_readier.joinable())
        m_readier.join();
}

void PicturePool::install(AVCodecContext& context) {
    context.opaque = this;
    context.get_buffer2 = &PicturePool::getBuffer;
#if FF_API_THREAD_SAFE_CALLBACKS
    // Until libavcodec 60 a get_buffer2 of the caller's is called on the caller's thread unless it
    // is declared safe on the decoder's own; every frame thread then waits for the next send.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    context.thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
}

std::size_t PicturePool::spares() const {
    const std::lock_guard lock(m_mutex);
    return m_spares.size();
}

int PicturePool::getBuffer(AVCodecContext* context, AVFrame* frame, int flags) {
    if (!handled(*context, *frame))
        return avcodec_default_get_buffer2(context, frame, flags);
    Layout layout;
    if (!layoutFor(*context, *frame, layout))
        return AVERROR(EINVAL);
    auto& pool = *static_cast<PicturePool*>(context->opaque);
    const auto planes = static_cast<std::size_t>(layout.planes);
    {
        const std::lock_guard lock(pool.m_mutex);
        pool.m_lastPicture = layout.size;
        pool.m_lastPlanes = planes;
    }
    for (std::size_t i = 0; i < planes; ++i) {
        frame->buf[i] = pool.take(layout.size[i]);
        if (!frame->buf[i]) {
            av_frame_unref(frame);
            return AVERROR(ENOMEM);
        }
        frame->data[i] = frame->buf[i]->data;
        frame->linesize[i] = layout.linesize[i];
    }
    frame->extended_data = frame->data;
    return 0;
}

AVBufferRef* PicturePool::take(std::size_t size) {
    Memory memory(nullptr, Release{0});
    {
        const std::lock_guard lock(m_mutex);
        ++m_handedOut;
        // The one that came back last: the likeliest to be still in the processor's caches.
        const auto it = std::find_if(m_spares.rbegin(), m_spares.rend(),
                                     [size](const Spare& s) { return s.size == size; });
        if (it != m_spares.rend()) {
            memory = std::move(it->memory);
            m_spares.erase(std::next(it).base());
        }
    }
    if (!memory)
        memory = allocate(size);
    // Called from libavcodec's C code: no exception may pass through it.
    std::unique_ptr<Lease> lease;
    try {
        if (memory)
            lease = std::make_unique<Lease>(Lease{shared_from_this(), size});
    } catch (...) {
    }
    AVBufferRef* buffer =
        lease ? av_buffer_create(memory.get(), size, &PicturePool::giveBack, lease.get(), 0)
              : nullptr;
    if (!buffer) {
        const std::lock_guard lock(m_mutex);
        --m_handedOut;
        return nullptr;
    }
    memory.release(); // now the buffer's, back through giveBack
    lease.release();
    return buffer;
}

void PicturePool::giveBack(void* opaque, std::uint8_t* data) {
    const std::unique_ptr<Lease> lease(static_cast<Lease*>(opaque));
    const std::size_t mapped = lease->size >= mappedFrom ? lease->size : 0;
    // Called from libavcodec's C code: when the spare cannot be kept, the memory is released.
    try {
        lease->pool->keep(lease->size, Memory(data, Release{mapped}));
    } catch (...) {
    }
}

PicturePool::Memory PicturePool::allocate(std::size_t size) {
    if (size < mappedFrom)
        return Memory(static_cast<std::uint8_t*>(av_mallocz(size)), Release{0});
    // Populated at once: the decoder writes every page, and one call that maps them all costs far
    // less than a fault for each.
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED)
        return Memory(nullptr, Release{0});
    return Memory(static_cast<std::uint8_t*>(p), Release{size});
}

void PicturePool::Release::operator()(std::uint8_t* p) const {
    if (mapped > 0)
        munmap(p, mapped);
    else
        av_free(p);
}

void PicturePool::keep(std::size_t size, Memory memory) {
    Memory dropped(nullptr, Release{0});
    const std::lock_guard lock(m_mutex);
    --m_handedOut;
    m_spares.push_back({size, std::move(memory)});
    if (m_spares.size() > m_maxSpares) {
        dropped = std::move(m_spares.front().memory); // released once the lock is
        m_spares.erase(m_spares.begin());
    }
}

void PicturePool::prepare(std::size_t pictures) noexcept {
    {
        const std::lock_guard lock(m_mutex);
        m_toReady = m_lastPlanes == 0 ? 0 : pictures;
        m_readyUpTo = pictures * m_lastPlanes;
        if (!readyingPays())
            return;
        if (!m_readier.joinable()) {
            try {
                m_readier = std::thread([this] { readyPictures(); });
            } catch (...) {
                m_toReady = 0; // no thread to spare: the decoder takes fresh memory itself
                return;
            }
        }
    }
    m_wake.notify_one();
}

bool PicturePool::readyingPays() const {
    const std::size_t planes = m_lastPlanes;
    return m_toReady > 0 && m_handedOut + m_spares.size() + planes <= m_readyUpTo &&
           m_spares.size() + planes <= m_maxSpares;
}

void PicturePool::readyPictures() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_closing || m_toReady > 0; });
        if (m_closing)
            return;
        if (!readyingPays()) {
            m_toReady = 0; // what was asked is there, or the pool may keep no more
            continue;
        }
        --m_toReady;
        const auto sizes = m_lastPicture;
        const std::size_t planes = m_lastPlanes;
        lock.unlock();
        // No exception leaves the thread: out of memory, it readies nothing more, and the
        // decoder's own requests find out.
        std::vector<Spare> made;
        bool whole = true;
        try {
            for (std::size_t i = 0; i < planes && whole; ++i) {
                Memory memory = allocate(sizes[i]);
                whole = memory != nullptr;
                if (whole)
                    made.push_back({sizes[i], std::move(memory)});
            }
        } catch (...) {
            whole = false;
        }
        lock.lock();
        bool kept = false;
        if (whole && m_spares.size() + planes <= m_maxSpares) {
            try {
                // Before the spares that came back: those are still in the processor's caches
                // and are taken first.
                m_spares.insert(m_spares.begin(), std::make_move_iterator(made.begin()),
                                std::make_move_iterator(made.end()));
                kept = true;
            } catch (...) {
            }
        }
        if (!kept) {
            m_toReady = 0;
            lock.unlock();
            made.clear(); // released outside the lock
            lock.lock();
        }
    }
}

void PicturePool::releaseSpares() {
    std::vector<Spare> dropped; // released once the lock is
    const std::lock_guard lock(m_mutex);
    m_maxSpares = 0;
    m_toReady = 0;
    dropped.swap(m_spares);
}

void PicturePool::keepSpares(std::size_t pictures) {
    std::vector<Spare> dropped; // released once the lock is
    const std::lock_guard lock(m_mutex);
    m_maxSpares = std::max(maxSpares, pictures * planesPerPicture);
    if (m_spares.size() > m_maxSpares) {
        const auto excess = static_cast<std::ptrdiff_t>(m_spares.size() - m_maxSpares);
        std::move(m_spares.begin(), m_spares.begin() + excess, std::back_inserter(dropped));
        m_spares.erase(m_spares.begin(), m_spares.begin() + excess);
    }
}

} // namespace vfw::decode
