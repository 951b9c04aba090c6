#include "platform/vfw/FrameReader.h"

#include "platform/vfw/decode/DibFormat.h"
#include "platform/vfw/decode/VectorState.h"
#include "platform/win/DibHeader.h"
#include "platform/win/DibLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vfw {

namespace {

// Pictures a decoder may hold back (reordering and frame threads) before giving up on a target.
constexpr LONG maxDecoderDelay = 64;
// Pictures a decoder keeps besides those in flight (references, reordering) and the picture
// pool's spares: what the reader's budget holds for them.
constexpr std::size_t heldBesidesInFlight = 10;
// The cache keeps at least this many pictures, whatever the budget.
constexpr std::size_t fewestKept = 4;
// After a jump, the pictures decoded on the way that are kept: those just below the target,
// within this much memory, which the first steps back find. The rest nobody asked for.
constexpr std::size_t jumpKeepBytes = std::size_t{32} << 20;
constexpr std::size_t jumpKeepMost = 16;
// The most pictures H.264 holds back for reordering (its largest picture buffer): chunks further
// than this past the first frame a run keeps are not looked up, their pictures being shown after
// it in the streams encoders write.
constexpr LONG maxReorder = 16;
// The longest stretch from one IDR picture to the next whose pictures are ranked.
constexpr int longestStretch = 1024;
// Stepping forward keeps the last two pictures, so that a step back after it is at once, and one
// fewer than the decoder works on at once besides: the decoder then writes into buffers that are
// still in the processor's caches, where a picture buffer written cold costs it more than
// re-decoding a GOP for a later step back saves (each picture kept beyond two made one-core 480p
// MPEG-4 about 4 % slower). Fewer than its frame threads hold made 4K H.264 slower.
constexpr std::size_t forwardKept = 2;

} // namespace

std::vector<std::uint8_t> FrameReader::videoFormat(const IAVIStream& stream) {
    const AVISTREAMINFO info = stream.info();
    if (info.fccType != streamtypeVIDEO)
        return {};
    LONG size = 0;
    if (stream.readFormat(static_cast<LONG>(info.dwStart), nullptr, &size) != AVIERR_OK ||
        size < static_cast<LONG>(sizeof(BITMAPINFOHEADER)) || size > (1 << 24))
        return {};
    std::vector<std::uint8_t> format(static_cast<std::size_t>(size));
    if (stream.readFormat(static_cast<LONG>(info.dwStart), format.data(), &size) != AVIERR_OK)
        return {};
    format.resize(static_cast<std::size_t>(std::min<LONG>(size, LONG(format.size()))));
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
    const bool askedDefault = wanted == nullptr || reinterpret_cast<std::uintptr_t>(wanted) == 1;
    if (!askedDefault) {
        const LONG height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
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
    auto decoder = decode::makeDecoder(format, stream->info().fccHandler, output);
    if (!decoder)
        return nullptr;
    return std::unique_ptr<FrameReader>(new FrameReader(std::move(stream), std::move(format),
                                                        output, std::move(decoder), cacheBudget));
}

FrameReader::FrameReader(std::shared_ptr<IAVIStream> stream, std::vector<std::uint8_t> format,
                         const decode::OutputFormat& output,
                         std::unique_ptr<decode::Decoder> decoder, std::size_t cacheBudget)
    : m_stream(std::move(stream))
    , m_format(std::move(format))
    , m_output(output)
    , m_decoder(std::move(decoder))
    , m_cache(cacheBudget) {
    const AVISTREAMINFO info = m_stream->info();
    m_length = static_cast<LONG>(info.dwStart + info.dwLength);
    const auto header = win::readDibHeader(m_format);
    m_formatChanges = header && header->biBitCount <= 8;
    if (m_decoder->bitstream() != decode::Bitstream::Plain)
        m_probe.emplace(m_decoder->bitstream(), win::dibExtraData(m_format));
    if (m_decoder->bitstream() == decode::Bitstream::H264)
        m_order.emplace(win::dibExtraData(m_format));
}

LONG FrameReader::chunkSize(LONG pos) const {
    LONG bytes = 0, samples = 0;
    if (m_stream->read(pos, 1, nullptr, 0, &bytes, &samples) != AVIERR_OK)
        return 0;
    return bytes;
}

bool FrameReader::isDropped(LONG pos) {
    const LONG size = chunkSize(pos);
    if (size <= 0)
        return true;
    if (!m_probe || !m_probe->mayBeDroppedFrame(static_cast<std::size_t>(size)))
        return false;
    if (const auto it = m_dropVerdicts.find(pos); it != m_dropVerdicts.end())
        return it->second;
    std::vector<std::uint8_t> chunk;
    readStreamHeaders();
    LONG before = pos;
    int taken = 0;
    const auto chunkBefore = [&](int i) -> std::optional<std::vector<std::uint8_t>> {
        if (i < taken) {
            before = pos;
            taken = 0;
        }
        while (taken < i) {
            if (--before < 0)
                return std::nullopt;
            if (chunkSize(before) > 0)
                ++taken;
        }
        std::vector<std::uint8_t> data;
        if (!readChunk(before, data))
            return std::nullopt;
        return data;
    };
    const bool dropped =
        readChunk(pos, chunk) && m_probe->isDroppedFrame(chunk, chunkBefore).value_or(false);
    m_dropVerdicts[pos] = dropped;
    return dropped;
}

void FrameReader::readStreamHeaders() {
    if (m_headersRead)
        return;
    // The VOL header: in the extra data, or in band in the first chunk.
    m_headersRead = true;
    std::vector<std::uint8_t> chunk;
    for (LONG first = 0; first < m_length; ++first) {
        if (readChunk(first, chunk)) {
            m_probe->readStreamHeaders(chunk);
            break;
        }
    }
}

bool FrameReader::readChunk(LONG pos, std::vector<std::uint8_t>& into) const {
    const LONG size = chunkSize(pos);
    if (size <= 0)
        return false;
    into.resize(static_cast<std::size_t>(size));
    LONG bytes = 0, samples = 0;
    if (m_stream->read(pos, 1, into.data(), size, &bytes, &samples) != AVIERR_OK || bytes <= 0)
        return false;
    into.resize(static_cast<std::size_t>(std::min(bytes, size)));
    return true;
}

std::span<const std::uint8_t> FrameReader::formatAt(LONG pos) {
    if (!m_formatChanges)
        return m_format;
    LONG size = 0;
    if (m_stream->readFormat(pos, nullptr, &size) != AVIERR_OK || size <= 0 || size > (1 << 24))
        return m_format;
    m_formatAt.resize(static_cast<std::size_t>(size));
    if (m_stream->readFormat(pos, m_formatAt.data(), &size) != AVIERR_OK)
        return m_format;
    m_formatAt.resize(static_cast<std::size_t>(std::min<LONG>(size, LONG(m_formatAt.size()))));
    return m_formatAt;
}

bool FrameReader::isRealKey(LONG pos) {
    if (!m_probe)
        return true;
    if (const auto it = m_keyVerdicts.find(pos); it != m_keyVerdicts.end())
        return it->second;
    std::vector<std::uint8_t> chunk;
    const bool key = readChunk(pos, chunk) && m_probe->isKeyFrame(chunk).value_or(true);
    m_keyVerdicts[pos] = key;
    return key;
}

LONG FrameReader::keyAtOrBefore(LONG pos) {
    while (pos > 0) {
        const LONG key = m_stream->findSample(pos, FIND_PREV | FIND_KEY);
        if (key < 0 || key > pos)
            return 0;
        if (!isDropped(key) && isRealKey(key))
            return key;
        pos = key - 1;
    }
    return 0;
}

std::optional<int> FrameReader::leadingPictures(LONG key) {
    if (!m_probe || key == 0)
        return 0;
    if (const auto it = m_leading.find(key); it != m_leading.end())
        return it->second;
    std::optional<int> leading;
    std::vector<std::uint8_t> chunk;
    if (readChunk(key, chunk)) {
        const auto after = [&](int i) -> std::optional<std::vector<std::uint8_t>> {
            std::vector<std::uint8_t> next;
            if (key + i >= m_length || !readChunk(key + i, next))
                return std::nullopt;
            return next;
        };
        leading = m_probe->leadingPictures(chunk, after);
    }
    m_leading[key] = leading;
    return leading;
}

FrameReader::Plan FrameReader::planFor(LONG frame) {
    const LONG key = keyAtOrBefore(frame);
    const auto leading = leadingPictures(key);
    if (key == 0 || (leading && frame >= key + *leading))
        return {key, key, key == 0 ? 0 : *leading};
    // The frame is one of the key frame's leading pictures, or the bitstream does not tell how
    // many it has: start one GOP earlier, where the references those pictures need are decoded.
    const LONG previous = keyAtOrBefore(key - 1);
    if (const auto previousLeading = leadingPictures(previous))
        return {previous, previous, *previousLeading};
    return {previous, key, 0};
}

bool FrameReader::canContinue(LONG frame) {
    if (!m_running || m_ended || frame <= m_lastAssigned ||
        frame < m_plan.trusted + m_plan.leading || frame >= m_plan.end)
        return false;
    // Pictures coded on their own: going on pays while the frame is within the decoder's reach.
    if (m_decoder->independentPictures())
        return frame <= m_next + m_decoder->picturesInFlight();
    return keyAtOrBefore(frame) <= m_next;
}

FrameReader::Plan FrameReader::planBackwardStep(LONG frame) {
    // Pictures coded on their own, one step back: as many as the decoder works on at once are
    // decoded together, ending at the frame, so that the next steps back find them.
    const LONG from = std::max<LONG>(0, frame - m_decoder->picturesInFlight() + 1);
    Plan plan = planFor(from);
    plan.end = frame + 1;
    return plan;
}

std::size_t FrameReader::nearPictures() const {
    return std::clamp<std::size_t>(jumpKeepBytes / m_pictureBytes, 2, jumpKeepMost);
}

LONG FrameReader::firstKept(LONG frame, bool stepBack) const {
    if (stepBack)
        return 0; // every picture on the way, as far as the budget holds the ones nearest below
    return frame - static_cast<LONG>(std::min<std::size_t>(nearPictures(), m_length)) + 1;
}

void FrameReader::limitCache(const decode::Picture& picture) {
    m_pictureBytes = std::max<std::size_t>(picture.bytes(), 1);
    if (m_decoder->independentPictures()) {
        limitKept();
        return;
    }
    const auto inFlight = static_cast<std::size_t>(m_decoder->picturesInFlight());
    const std::size_t held = (inFlight + heldBesidesInFlight) * m_pictureBytes;
    const std::size_t least = fewestKept * m_pictureBytes;
    const std::size_t budget = m_cache.budget();
    m_longGopBudget = budget > held + least ? budget - held : std::min(budget, least);
    // Stepping back needs the pictures back to the key frame before, and no more.
    m_stepBackPictures = longestKeyInterval() + inFlight + 2;
    limitKept();
}

void FrameReader::limitKept() {
    if (m_pictureBytes == 0)
        return;
    if (m_decoder->independentPictures()) {
        limitIndependentKept();
        return;
    }
    const auto inFlight = static_cast<std::size_t>(m_decoder->picturesInFlight());
    // A run for a step back keeps the key-frame interval it decodes, and stepping forward the last
    // few pictures. Any other keeps the pictures near the frame shown, those it decodes ahead of
    // it and those a few steps back find: every picture kept beyond them is fresh memory that
    // stepping forward pays for, while a step back past them decodes the interval once and keeps
    // it.
    m_cache.limit(m_longGopBudget, m_stepBack      ? m_stepBackPictures
                                   : m_stepForward ? forwardKept + inFlight - 1
                                                   : nearPictures() + inFlight + 2);
}

void FrameReader::limitIndependentKept() {
    // Stepping forward, those decoded ahead of the caller (none with one thread); otherwise as
    // many as the decoder works on at once, what a step back decodes, ending at the frame shown.
    // The DIB holds the frame shown, and every picture kept beyond these is one more buffer the
    // decoder writes cold (a single one costs one-core MJPEG 16 %, an uncompressed one fresh
    // memory); a step back right after stepping forward decodes one picture.
    const auto inFlight = static_cast<std::size_t>(m_decoder->picturesInFlight());
    m_cache.limit(m_cache.budget(), m_stepForward ? inFlight - 1 : inFlight);
}

std::size_t FrameReader::longestKeyInterval() const {
    LONG longest = 1;
    LONG key = m_stream->findSample(0, FIND_NEXT | FIND_KEY);
    while (key >= 0 && key < m_length) {
        const LONG next = m_stream->findSample(key + 1, FIND_NEXT | FIND_KEY);
        const LONG end = next > key ? next : m_length;
        longest = std::max(longest, end - key);
        if (next <= key)
            break;
        key = next;
    }
    return static_cast<std::size_t>(longest);
}

void FrameReader::startRun(const Plan& plan) {
    m_decoder->reset();
    m_running = true;
    m_ended = false;
    m_plan = plan;
    m_plan.end = std::min(plan.end, m_length);
    m_next = plan.start;
    m_skipSlots = plan.leading;
    m_slots.clear();
    m_lastAssigned = -1;
    m_scanningVops = true;
    m_lostChunk = -1;
    m_runVops.clear();
    m_stretchFrom = plan.start;
}

void FrameReader::accept(std::vector<decode::DecodedPicture>& pictures) {
    for (auto& decoded : pictures) {
        const LONG chunk = decoded.chunk;
        if (chunk >= 0 && (chunk < m_plan.trusted ||
                           (chunk > m_plan.trusted && chunk <= m_plan.trusted + m_plan.leading)))
            continue; // shown before the trusted key frame, or made without its references
        LONG frame = shownAs(chunk);
        if (frame == nowhere)
            continue;
        if (frame == inTurn) {
            if (m_slots.empty())
                continue;
            frame = m_slots.front();
        } else {
            // Pictures come out in display order: the frames before this one get none.
            while (!m_slots.empty() && m_slots.front() < frame)
                m_slots.pop_front();
            if (m_slots.empty() || m_slots.front() != frame)
                continue;
        }
        m_slots.pop_front();
        if (m_pictureBytes == 0)
            limitCache(*decoded.picture);
        if (m_keepFrom < 0) // a new run's first picture: now the pictures' size is known
            m_keepFrom = firstKept(m_target, m_stepBack);
        if (frame >= m_keepFrom)
            m_cache.insert(frame, decoded.picture);
        ++m_decoded;
        m_lastAssigned = frame;
        if (frame == m_target)
            m_found = decoded.picture;
    }
    pictures.clear();
}

LONG FrameReader::shownAs(LONG chunk) {
    if (chunk < 0)
        return inTurn;
    if (!m_decoder->reorders())
        return chunk;
    // Where the bitstream says; in turn where it does not, except after a chunk that held no
    // picture, whose place the turns would give to the pictures after it.
    LONG frame = inTurn;
    if (m_order) {
        const Stretch& stretch = rankStretchesTo(chunk);
        const auto at = static_cast<std::size_t>(chunk - m_stretchFrom);
        if (at < stretch.frames.size() && stretch.frames[at] >= 0)
            frame = stretch.frames[at];
    } else if (m_decoder->bitstream() == decode::Bitstream::Mpeg4Part2 && !m_decoder->unpacks()) {
        frame = mpeg4ShownAs(chunk);
    }
    return frame == inTurn && m_lostChunk >= 0 ? nowhere : frame;
}

LONG FrameReader::previousSlot(LONG pos) {
    while (--pos >= 0) {
        if (!isDropped(pos))
            return pos;
    }
    return -1;
}

std::optional<decode::PictureType> FrameReader::firstVop(LONG pos) {
    if (const auto it = m_runVops.find(pos); it != m_runVops.end())
        return it->second;
    std::vector<std::uint8_t> data;
    const auto type = readChunk(pos, data) ? decode::KeyFrameProbe::firstVop(data) : std::nullopt;
    m_runVops[pos] = type;
    return type;
}

LONG FrameReader::mpeg4ShownAs(LONG chunk) {
    using decode::PictureType;
    // A B-VOP is shown in the slot before its own, a reference where the next reference comes,
    // in the slot before it.
    const auto type = firstVop(chunk);
    if (!type)
        return inTurn;
    const LONG before = previousSlot(chunk);
    if (*type == PictureType::Bidirectional)
        return before < 0 ? nowhere : before;
    LONG lost = -1;       // a chunk without a picture before the next reference
    LONG bBefore = -1;    // the first B-VOP after this reference, before the lost chunk
    LONG bAfterLost = -1; // the first B-VOP after the lost chunk
    LONG next = chunk + 1;
    for (; next < m_length; ++next) {
        if (next - chunk > 2 * maxReorder)
            return nowhere;
        if (isDropped(next))
            continue;
        const auto nextType = firstVop(next);
        if (!nextType) {
            if (lost >= 0)
                return nowhere; // two: too many ways to place them
            lost = next;
        } else if (*nextType == PictureType::Bidirectional) {
            if (lost < 0 && bBefore < 0)
                bBefore = next;
            else if (lost >= 0 && bAfterLost < 0)
                bAfterLost = next;
        } else {
            break;
        }
    }
    if (lost < 0)
        return previousSlot(next);
    // The lost chunk was a B-VOP or the next reference: this reference is shown before the next
    // one in the first case, before the lost one in the second. The times of the B-VOPs near
    // tell which, counted as the decoder counts them from the time base of the reference
    // decoded last.
    const LONG ifLostWasB = previousSlot(next);
    const LONG ifLostWasReference = previousSlot(lost);
    readStreamHeaders();
    std::vector<std::uint8_t> data;
    readChunk(chunk, data);
    const auto reference = m_probe->firstVopTime(data);
    if (!reference)
        return nowhere;
    if (bBefore >= 0) {
        // Decoded with this reference last whatever the lost one was: the times of the two tell
        // how many frames apart they are shown.
        readChunk(bBefore, data);
        const auto b = m_probe->firstVopTime(data);
        const AVISTREAMINFO info = m_stream->info();
        if (!b || info.dwRate == 0)
            return nowhere;
        const double ticks = double(m_probe->timeResolution()) * info.dwScale / info.dwRate;
        const double apart = (double(reference->seconds) - b->seconds) * m_probe->timeResolution() +
                             double(reference->increment) - b->increment;
        const double frames = ticks > 0 ? apart / ticks : 0;
        const LONG frame = previousSlot(bBefore) + static_cast<LONG>(std::lround(frames));
        if (std::abs(frames - std::round(frames)) > 0.25 ||
            (frame != ifLostWasB && frame != ifLostWasReference))
            return nowhere;
        return frame;
    }
    if (bAfterLost < 0) {
        // No B-VOP near: the lost chunk was a reference, unless B-VOPs come just before.
        const auto beforeType = before < 0 ? std::nullopt : firstVop(before);
        return beforeType == PictureType::Bidirectional ? nowhere : ifLostWasReference;
    }
    // The B-VOP after the lost chunk is shown before this reference when the lost one was a
    // B-VOP, after it when it was a reference.
    readChunk(bAfterLost, data);
    const auto b = m_probe->firstVopTime(data);
    if (!b)
        return nowhere;
    const bool shownBefore =
        b->seconds < reference->seconds ||
        (b->seconds == reference->seconds && b->increment < reference->increment);
    const bool shownAfter = b->seconds > 0 || b->increment > reference->increment;
    if (shownBefore == shownAfter)
        return nowhere;
    return shownBefore ? ifLostWasB : ifLostWasReference;
}

void FrameReader::feedNext() {
    std::vector<decode::DecodedPicture> pictures;
    if (m_next >= m_plan.end) {
        m_decoder->drain(pictures);
        m_ended = true;
        accept(pictures);
        return;
    }
    const LONG pos = m_next++;
    if (isDropped(pos) || !readChunk(pos, m_chunk))
        return; // a dropped frame repeats the picture before it and is not decoded
    if (m_decoder->bitstream() == decode::Bitstream::Mpeg4Part2) {
        // Kept as far back as pictures still to come out of the decoder may look.
        m_runVops.erase(m_runVops.begin(), m_runVops.lower_bound(pos - maxDecoderDelay));
        m_runVops[pos] = decode::KeyFrameProbe::firstVop(m_chunk);
    }
    if (m_lostChunk < 0 && pos >= m_plan.trusted && m_probe && m_decoder->reorders() &&
        !m_probe->carriesPicture(m_chunk))
        m_lostChunk = pos;
    const auto unwanted = unwantedPicture(pos);
    if (pos >= m_plan.trusted) {
        if (m_skipSlots > 0) {
            --m_skipSlots;
        } else {
            m_slots.push_back(pos);
            if (unwanted) {
                // The chunk is not decoded, and the frame its picture would be shown as leaves
                // the run's slots.
                m_slots.erase(std::find(m_slots.begin(), m_slots.end(), *unwanted));
                return;
            }
        }
    }
    m_decoder->send(pos, m_chunk, formatAt(pos), pictures);
    accept(pictures);
}

std::optional<LONG> FrameReader::unwantedPicture(LONG pos) {
    std::optional<LONG> shownAs;
    if (m_decoder->bitstream() == decode::Bitstream::Mpeg4Part2 && !m_packedSeen) {
        // A B-VOP is shown as a frame before its own, so from the first chunk on that is kept
        // or asked for none can be left out. Scanning stops there for the run: whatever a chunk
        // left unscanned holds, no chunk after it is left out.
        if (!m_scanningVops || pos > keptFrom() || pos > m_target) {
            m_scanningVops = false;
            return std::nullopt;
        }
        const auto vops = decode::KeyFrameProbe::mpeg4Vops(m_chunk);
        // Packed B-frames are reordered by the unpacking filter: their chunks keep every picture.
        m_packedSeen = vops.size() > 1;
        // A B-VOP is shown at once, before the reference sent ahead of it, so its picture is the
        // previous slot's; no later picture refers to it.
        if (vops.size() == 1 && vops.front() == decode::PictureType::Bidirectional &&
            !m_slots.empty())
            shownAs = m_slots.back();
    } else if (m_order && pos < m_target && pos < keptFrom() + maxReorder) {
        shownAs = unreferencedPicture(pos);
    }
    // Left out only below what the run keeps and in a run whose every picture takes a slot.
    if (!shownAs || m_plan.leading != 0 || m_plan.start != m_plan.trusted ||
        pos <= m_plan.trusted || *shownAs >= keptFrom() || *shownAs >= m_target)
        return std::nullopt;
    if (*shownAs != pos && std::find(m_slots.begin(), m_slots.end(), *shownAs) == m_slots.end())
        return std::nullopt;
    return shownAs;
}

LONG FrameReader::keptFrom() const {
    if (m_keepFrom >= 0)
        return m_keepFrom;
    // Until the pictures' size is known: a jump keeps no more than the nearest pictures below.
    return m_stepBack ? 0 : m_target - static_cast<LONG>(jumpKeepMost) + 1;
}

std::optional<LONG> FrameReader::unreferencedPicture(LONG pos) {
    const Stretch& stretch = rankStretchesTo(pos);
    const auto at = static_cast<std::size_t>(pos - m_stretchFrom);
    if (at >= stretch.frames.size() || !stretch.unreferenced[at])
        return std::nullopt;
    return stretch.frames[at];
}

const FrameReader::Stretch& FrameReader::rankStretchesTo(LONG pos) {
    if (pos < m_stretchFrom)
        m_stretchFrom = m_plan.start;
    for (;;) {
        auto stretch = m_stretches.find(m_stretchFrom);
        if (stretch == m_stretches.end())
            stretch = m_stretches.emplace(m_stretchFrom, rankStretch(m_stretchFrom)).first;
        if (pos < stretch->second.end)
            return stretch->second;
        m_stretchFrom = stretch->second.end;
    }
}

FrameReader::Stretch FrameReader::rankStretch(LONG from) {
    std::vector<LONG> positions;
    LONG next = from;
    const auto chunk = [&](int) -> std::optional<std::vector<std::uint8_t>> {
        std::vector<std::uint8_t> data;
        while (next < m_length) {
            const LONG pos = next++;
            if (readChunk(pos, data)) {
                positions.push_back(pos);
                return data;
            }
        }
        return std::nullopt;
    };
    // The parameter sets may be only in the stream's first chunk.
    std::vector<std::uint8_t> headers;
    LONG first = 0;
    while (first < from && !readChunk(first, headers))
        ++first;
    if (first == from)
        headers.clear();
    const auto shown = m_order->stretch(headers, chunk, longestStretch);
    if (!shown)
        return {m_length, {}, {}}; // not known: from here on every picture is decoded
    Stretch stretch;
    stretch.end = shown->size() < positions.size() ? positions[shown->size()] : m_length;
    stretch.frames.assign(static_cast<std::size_t>(stretch.end - from), -1);
    stretch.unreferenced.assign(stretch.frames.size(), false);
    for (std::size_t i = 0; i < shown->size(); ++i) {
        const auto& picture = (*shown)[i];
        if (picture.rank < 0)
            continue; // no picture
        const auto at = static_cast<std::size_t>(positions[i] - from);
        stretch.frames[at] = positions[static_cast<std::size_t>(picture.rank)];
        stretch.unreferenced[at] = !picture.reference;
    }
    return stretch;
}

std::shared_ptr<const decode::Picture> FrameReader::decodeIntra(LONG frame) {
    m_stepForward = frame == m_lastRequest + 1;
    limitIndependentKept();
    if (!readChunk(frame, m_chunk))
        return nullptr;
    std::vector<decode::DecodedPicture> pictures;
    if (!m_decoder->send(frame, m_chunk, formatAt(frame), pictures) || pictures.empty())
        return nullptr;
    ++m_decoded;
    m_cache.insert(frame, pictures.front().picture);
    return pictures.front().picture;
}

std::shared_ptr<const decode::Picture> FrameReader::decode(LONG frame) {
    if (m_decoder->intraOnly())
        return decodeIntra(frame);
    try {
        const bool stepBack = frame + 1 == m_lastRequest;
        const bool stepForward = frame == m_lastRequest + 1;
        if (!canContinue(frame)) {
            startRun(stepBack && m_decoder->independentPictures() ? planBackwardStep(frame)
                                                                  : planFor(frame));
            m_keepFrom = -1;
            m_stepBack = stepBack;
            m_stepForward = stepForward;
            limitKept();
        } else if (stepForward != m_stepForward) {
            m_stepForward = stepForward;
            limitKept();
        }
        m_target = frame;
        m_found.reset();
        while (!m_found && !m_ended && frame > m_lastAssigned && m_next <= frame + maxDecoderDelay)
            feedNext();
    } catch (...) {
        // Memory ran out half way through a chunk: the run's pictures and chunks are out of
        // step, so the next request starts a new run.
        m_running = false;
        m_target = -1;
        m_found.reset();
        throw;
    }
    m_target = -1;
    return std::move(m_found);
}

std::shared_ptr<const FramePicture> FrameReader::compose(LONG pos, const decode::Picture& picture,
                                                         bool decoded) {
    std::span<const RGBQUAD> table;
    const auto grey = win::greyColorTable();
    if (m_output.bitCount == 8) {
        if (!m_output.grey)
            table = win::dibColorTable(formatAt(pos));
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
    if (!picture.render(made->block() + dib.infoBytes(), decoded))
        return nullptr;
    return made;
}

std::shared_ptr<const FramePicture> FrameReader::picture(LONG pos) {
    if (pos < 0 || pos >= m_length)
        return nullptr;
    if (m_shown && m_shown->frame() == pos)
        return m_shown;
    // Let go first: when nobody else holds it, the next picture takes its memory.
    m_shown.reset();
    LONG target = pos;
    while (target >= 0 && isDropped(target))
        --target;
    if (target < 0)
        return nullptr;
    decode::clearUpperVectorState();
    auto picture = m_cache.find(target);
    const bool decoded = !picture;
    if (decoded)
        picture = decode(target);
    m_lastRequest = target;
    if (!picture)
        return nullptr;
    m_shown = compose(pos, *picture, decoded);
    return m_shown;
}

const void* FrameReader::getFrame(LONG pos) {
    const auto shown = picture(pos);
    return shown ? shown->dib() : nullptr;
}

} // namespace vfw
