// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/FrameReader.h"

#include "platform/vfw/LentPictures.h"
#include "platform/vfw/decode/DibFormat.h"
#include "platform/vfw/decode/UsableCpus.h"
#include "platform/vfw/decode/VectorState.h"
#include "platform/win/DibHeader.h"
#include "platform/win/DibLayout.h"

#include <algorithm>
#include <cstring>

namespace vfw {

// Turns a frame number into a packed DIB. Both open() calls read and check the stream's format,
// settle a layout and go through make(), which finds a decoder. picture() then tries its sources
// in turn: the picture shown last, another reader's, the cache, and at last decode(), which
// continues the decoder's run or plans a new one; compose() converts the result. m_lastRequest
// links the calls, telling decode() whether a request is one step on or back, so it is updated
// after decoding. As the reader closes, its decoder goes to the stream's shelf if there is one.
std::vector<std::uint8_t> FrameReader::videoFormat(const IAVIStream& stream) {
    const AVISTREAMINFO info = stream.info();
    if (info.fccType != streamtypeVIDEO)
        return {};
    // The first call, with no buffer, asks for the size; the bounds keep the allocation between a
    // bare header and 16 MiB.
    LONG size = 0;
    if (stream.readFormat(static_cast<LONG>(info.dwStart), nullptr, &size) != AVIERR_OK ||
        size < static_cast<LONG>(sizeof(BITMAPINFOHEADER)) || size > (1 << 24))
        return {};
    std::vector<std::uint8_t> format(static_cast<std::size_t>(size));
    if (stream.readFormat(static_cast<LONG>(info.dwStart), format.data(), &size) != AVIERR_OK)
        return {};
    // The second call may report another size, so the result is cut to what it says but not grown
    // past the buffer.
    format.resize(static_cast<std::size_t>(std::min<LONG>(size, LONG(format.size()))));
    // open() and make() dereference the header without a test, relying on this check.
    if (!win::readDibHeader(format))
        return {};
    return format;
}

std::unique_ptr<FrameReader> FrameReader::open(std::shared_ptr<IAVIStream> stream,
                                               const BITMAPINFOHEADER* wanted,
                                               std::size_t cacheBudget) {
    if (!stream)
        return nullptr;
    auto format = videoFormat(*stream);
    if (format.empty())
        return nullptr;
    const auto header = *win::readDibHeader(format);
    PictureLayout layout;
    layout.bitCount =
        decode::isPalettized(header) || decode::isGreyFourcc(header.biCompression) ? 8 : 24;
    // The value 1 is compared as a number first, as it must not be dereferenced.
    const bool askedDefault = wanted == nullptr || reinterpret_cast<std::uintptr_t>(wanted) == 1;
    if (!askedDefault) {
        const LONG height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
        // Zero means no preference, and either sign of the height fits: a source 480 high accepts
        // 480 or -480, the latter asking for top-down rows.
        if ((wanted->biWidth != 0 && wanted->biWidth != header.biWidth) ||
            (wanted->biHeight != 0 && wanted->biHeight != height && wanted->biHeight != -height) ||
            wanted->biCompression != BI_RGB)
            return nullptr;
        layout.bitCount = wanted->biBitCount;
        layout.topDown = wanted->biHeight < 0;
    }
    return make(std::move(stream), std::move(format), layout, cacheBudget);
}

std::unique_ptr<FrameReader> FrameReader::open(std::shared_ptr<IAVIStream> stream,
                                               const PictureLayout& layout,
                                               std::size_t cacheBudget) {
    if (!stream)
        return nullptr;
    auto format = videoFormat(*stream);
    if (format.empty())
        return nullptr;
    return make(std::move(stream), std::move(format), layout, cacheBudget);
}

std::unique_ptr<FrameReader> FrameReader::make(std::shared_ptr<IAVIStream> stream,
                                               std::vector<std::uint8_t> format,
                                               const PictureLayout& layout,
                                               std::size_t cacheBudget) {
    const auto header = *win::readDibHeader(format);
    decode::OutputFormat output;
    output.width = header.biWidth;
    output.height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    output.grey = decode::isGreyFourcc(header.biCompression);
    const bool indexed = decode::isPalettized(header) || output.grey;
    if (layout.bitCount != 24 && layout.bitCount != 32 && !(layout.bitCount == 8 && indexed))
        return nullptr;
    output.bitCount = layout.bitCount;
    output.topDown = layout.topDown;
    const auto shelf = stream->decoderShelf();
    const auto threads = static_cast<int>(decode::usableCpus());
    auto decoder = shelf ? shelf->take(layout, threads) : nullptr;
    if (!decoder)
        decoder = decode::makeDecoder(format, stream->info().fccHandler, output);
    if (!decoder)
        return nullptr;
    // make_unique cannot reach the private constructor.
    return std::unique_ptr<FrameReader>(new FrameReader(std::move(stream), std::move(format),
                                                        output, std::move(decoder), cacheBudget));
}

// Members are built in the order the class declares them, and later ones take references to
// earlier ones, so that order must hold. `stream` is moved into m_chunks, hence the later reads
// through m_chunks.stream().
FrameReader::FrameReader(std::shared_ptr<IAVIStream> stream, std::vector<std::uint8_t> format,
                         const decode::OutputFormat& output,
                         std::unique_ptr<decode::Decoder> decoder, std::size_t cacheBudget)
    : m_output(output)
    , m_decoder(std::move(decoder))
    , m_chunks(std::move(stream), std::move(format))
    , m_analyser(StreamAnalyser::make(*m_decoder, m_chunks))
    , m_planner(*m_analyser, m_chunks)
    , m_cache(cacheBudget)
    , m_policy(m_cache, *m_decoder, m_chunks)
    , m_run(*m_decoder, m_chunks, *m_analyser, m_planner, m_cache, m_policy)
    , m_shared(m_chunks.stream().sharedPictures())
    , m_shelf(m_chunks.stream().decoderShelf())
    , m_threads(static_cast<int>(decode::usableCpus())) {}

FrameReader::~FrameReader() {
    // The parts that refer to the decoder only hold that reference: none uses it as it goes.
    if (m_shelf)
        m_shelf->leave(std::move(m_decoder), {m_output.bitCount, m_output.topDown}, m_threads);
}

std::shared_ptr<const decode::Picture> FrameReader::decode(LONG frame, std::stop_token stop) {
    const bool stepBack = frame + 1 == m_lastRequest;
    const bool stepForward = frame == m_lastRequest + 1;
    if (m_decoder->intraOnly()) {
        m_policy.decodeOne(stepForward);
        return m_run.decodeOne(frame);
    }
    if (!m_run.canContinue(frame)) {
        // A new run starts when the present one cannot go on to the frame. Stepping back has its
        // own plan, used when the decoder's pictures are independent.
        m_run.start(stepBack && m_decoder->independentPictures()
                        ? m_planner.planBackwardStep(frame, m_decoder->picturesInFlight())
                        : m_planner.planFor(frame));
        m_policy.startRun(stepBack, stepForward);
    } else {
        m_policy.goOn(stepForward);
    }
    return m_run.decodeUntil(frame, stop);
}

std::shared_ptr<const FramePicture> FrameReader::compose(LONG pos, const decode::Picture& picture,
                                                         bool decoded) {
    std::span<const RGBQUAD> table;
    const auto grey = win::greyColorTable();
    if (m_output.bitCount == 8) {
        // The palette is looked up at `pos`, the frame asked for, not at the earlier frame a
        // dropped one repeats; without one, grey stands in.
        if (!m_output.grey)
            table = win::dibColorTable(m_chunks.formatAt(pos));
        if (table.empty())
            table = grey;
    }
    win::DibLayout dib;
    dib.width = m_output.width;
    dib.height = m_output.height;
    dib.bitCount = m_output.bitCount;
    dib.topDown = m_output.topDown;
    dib.colors = table.size();
    auto made = std::make_shared<FramePicture>(pos, dib.packedBytes(), dib.infoBytes(), m_memory);
    dib.writeInfo(made->block(), table);
    // Rows go right after the header and table; on failure `made` is released and its block goes
    // back to m_memory.
    if (!picture.render(made->block() + dib.infoBytes(), decoded))
        return nullptr;
    return made;
}

std::shared_ptr<const FramePicture> FrameReader::picture(LONG pos) {
    // A default token can never be stopped, so the optional holds a value and may be dereferenced.
    return *picture(pos, std::stop_token());
}

std::optional<std::shared_ptr<const FramePicture>> FrameReader::picture(LONG pos,
                                                                        std::stop_token stop) {
    if (pos < 0 || pos >= m_chunks.length())
        return nullptr;
    if (m_shown && m_shown->frame() == pos)
        return m_shown;
    // Let go first: when nobody else holds it, the next picture takes its memory.
    m_shown.reset();
    const PictureLayout layout{m_output.bitCount, m_output.topDown};
    // Another reader's picture while the frame's chunk is still there to read: a file cut short
    // meanwhile shows what a decoding of it now would, nothing.
    if (m_shared && m_takeShared) {
        if (auto shown = m_shared->find(pos, layout); shown && m_chunks.stillThere(pos)) {
            m_lastRequest = pos;
            m_shown = std::move(shown);
            return m_shown;
        }
    }
    // If 5 and 6 are dropped and 4 is not, a request for 6 ends at target 4; the cache and decoder
    // work with 4, while the picture is composed as frame 6.
    LONG target = pos;
    while (target >= 0 && m_analyser->isDropped(target))
        --target;
    if (target < 0)
        return nullptr;
    decode::clearUpperVectorState();
    auto picture = m_cache.find(target);
    const bool decoded = !picture;
    if (decoded)
        picture = decode(target, stop);
    // A picture finished despite the stop is still used. Otherwise m_lastRequest stays put, so a
    // repeated request is judged as the same step.
    if (!picture && stop.stop_requested())
        return std::nullopt;
    m_lastRequest = target;
    if (!picture)
        return nullptr;
    m_shown = compose(pos, *picture, decoded);
    if (m_shown && m_shared)
        m_shared->add(m_shown, layout);
    return m_shown;
}

const void* FrameReader::getFrame(LONG pos) {
    const auto shown = picture(pos);
    LentPictures::instance().lend(this, shown);
    // The address carries no ownership: m_shown still holds the picture until another frame is
    // asked for.
    return shown ? shown->dib() : nullptr;
}

} // namespace vfw
