// The frame reader behind AVIStreamGetFrame: frame N of a video stream as a packed DIB.
//
// Frame N is the stream's Nth index entry; a dropped frame (an empty chunk, or a chunk whose
// bitstream says it is one) shows the picture before it. Frames are decoded from the last key frame
// at or before N that the bitstream itself confirms; a run of the decoder goes on forward while
// requests stay ahead of it. A FrameCache keeps what pays for itself: for long GOPs the pictures a
// step back decodes on its way, within a budget shared with the decoder's own, so that stepping
// backwards decodes each GOP a few times at most; stepping forward and jumping keep only the few
// near the frame shown; for pictures coded on their own a few around the one shown.
//
// Frames leave the reader as FramePictures, converted once, straight into the layout it was
// opened for: shared and immutable, they outlive the reader and may go to any thread. The AVIFile
// surface (a PGETFRAME) hands out the bytes of the last one; the playback device opens a reader
// for 32-bit top-down pictures and queues them. A reader is owned by one of them and used from one
// thread at a time (its decoders' own threads aside).
//
// A run leaves out the chunks whose pictures it neither shows nor keeps when no other picture
// refers to them: MPEG-4 Part 2 B-VOPs, and H.264 pictures with nal_ref_idc 0, whose picture order
// counts tell where they are shown.
#pragma once

#include "platform/vfw/FrameCache.h"
#include "platform/vfw/FramePicture.h"
#include "platform/vfw/IAVIStream.h"
#include "platform/vfw/IGetFrame.h"
#include "platform/vfw/decode/Decoder.h"
#include "platform/vfw/decode/KeyFrameProbe.h"
#include "platform/vfw/decode/PictureOrder.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vfw {

class FrameReader final : public IGetFrame {
public:
    // Null when `stream` is not a video stream whose format a decoder handles, or when `wanted`
    // asks for a layout the reader cannot deliver. `wanted` null (or 1) asks the default: 8-bit
    // with the stream's colour table for palettized sources, 8-bit grey for grey sources, 24-bit
    // bottom-up for all others; otherwise its biBitCount chooses 8 (palettized and grey sources
    // only), 24 or 32 bits, and a negative biHeight rows from the top.
    static std::unique_ptr<FrameReader> open(std::shared_ptr<IAVIStream> stream,
                                             const BITMAPINFOHEADER* wanted,
                                             std::size_t cacheBudget = FrameCache::defaultBudget());
    // The same for pictures in `layout`; null also when the source cannot be laid out so (8 bits
    // for a source that is neither palettized nor grey).
    static std::unique_ptr<FrameReader> open(std::shared_ptr<IAVIStream> stream,
                                             const PictureLayout& layout,
                                             std::size_t cacheBudget = FrameCache::defaultBudget());

    // Frame `pos`'s picture; null when it cannot be decoded (a frame whose chunk holds nothing a
    // decoder reads). Asked for the same frame again, the same picture.
    std::shared_ptr<const FramePicture> picture(LONG pos);
    // The packed DIB of picture(pos), held until the next call.
    const void* getFrame(LONG pos) override;
    // Lets go of the memory kept for the next pictures: nothing is stepping or playing.
    void releaseSpareMemory() { m_memory->releaseSpares(); }

    const decode::OutputFormat& output() const { return m_output; }
    // Pictures the decoder has delivered since the reader opened: what a test of the cache counts.
    std::size_t decodedPictures() const { return m_decoded; }

private:
    FrameReader(std::shared_ptr<IAVIStream> stream, std::vector<std::uint8_t> format,
                const decode::OutputFormat& output, std::unique_ptr<decode::Decoder> decoder,
                std::size_t cacheBudget);
    // The first format of a video stream; empty when it has none a decoder could read.
    static std::vector<std::uint8_t> videoFormat(const IAVIStream& stream);
    // A reader of `stream`, whose first format is `format`, for pictures in `layout`; null as
    // open() says.
    static std::unique_ptr<FrameReader> make(std::shared_ptr<IAVIStream> stream,
                                             std::vector<std::uint8_t> format,
                                             const PictureLayout& layout, std::size_t cacheBudget);

    // Where a run that delivers `frame` starts, which chunks' pictures it trusts, and how many
    // leading pictures of that first trusted key frame it cannot show.
    struct Plan {
        LONG start = 0;
        LONG trusted = 0;
        int leading = 0;
        LONG end = INT32_MAX; // the run drains the decoder once it has sent the chunks before this
    };
    Plan planFor(LONG frame);
    Plan planBackwardStep(LONG frame);
    // The first frame of a new run for `frame` whose picture the cache keeps.
    LONG firstKept(LONG frame, bool stepBack) const;
    // Bounds the cache once the size of the stream's pictures is known.
    void limitCache(const decode::Picture& picture);
    // The cache's bounds for the run, once the pictures' size is known: what stepping forward,
    // stepping back or a jump finds again.
    void limitKept();
    // The same for pictures coded on their own.
    void limitIndependentKept();
    // Pictures kept around the frame shown: within a few MiB, at least 2, at most 16.
    std::size_t nearPictures() const;
    // The most frames from a key frame flagged in the index to the next.
    std::size_t longestKeyInterval() const;
    bool canContinue(LONG frame);
    void startRun(const Plan& plan);
    void feedNext();
    // For the chunk just read into m_chunk: the frame its picture would be shown as, when the run
    // neither keeps nor shows that picture and no other picture refers to it (an MPEG-4 Part 2
    // B-VOP, an H.264 picture with nal_ref_idc 0), so that it need not be decoded at all.
    std::optional<LONG> unwantedPicture(LONG pos);
    // The first frame whose picture the run keeps; until the pictures' size is known, the lowest
    // it can be.
    LONG keptFrom() const;
    // The frame an H.264 picture that no other picture refers to is shown as, for chunk `pos` of
    // the run; nothing for a reference picture or where that is not known.
    std::optional<LONG> unreferencedPicture(LONG pos);
    // H.264 pictures from an IDR chunk up to the next: where each chunk's picture is shown.
    struct Stretch {
        LONG end = 0;             // the next IDR chunk; for a stretch not ranked, the stream's end
        std::vector<LONG> frames; // by chunk from the stretch's start: its frame, -1 for none
        std::vector<bool> unreferenced; // by chunk: no other picture refers to its picture
    };
    // Ranks the stretches from the run's start up to the one that holds `pos`, which starts at
    // m_stretchFrom.
    const Stretch& rankStretchesTo(LONG pos);
    // The stretch from the IDR chunk `from`; not ranked (frames empty) when its order is not
    // known.
    Stretch rankStretch(LONG from);
    // Where the picture of chunk `chunk` is shown: a frame, inTurn (the run's first frame still
    // without one) or nowhere. A decoder that keeps the chunks' order shows each at its own
    // frame; for one that reorders, H.264's picture order counts and MPEG-4 Part 2's VOP types
    // tell, so that a picture the decoder makes nothing of leaves its own frame empty. Where they
    // do not tell, pictures go in turn, or nowhere after a chunk that held no picture.
    static constexpr LONG inTurn = -1;
    static constexpr LONG nowhere = -2;
    LONG shownAs(LONG chunk);
    LONG mpeg4ShownAs(LONG chunk);
    // The type of the first VOP of MPEG-4 Part 2 chunk `pos`; nothing without one.
    std::optional<decode::PictureType> firstVop(LONG pos);
    // The last position before `pos` whose chunk is not a dropped frame; -1 when none.
    LONG previousSlot(LONG pos);
    void accept(std::vector<decode::DecodedPicture>& pictures);
    std::shared_ptr<const decode::Picture> decode(LONG frame);
    std::shared_ptr<const decode::Picture> decodeIntra(LONG frame);

    LONG chunkSize(LONG pos) const;
    // True for a dropped frame: it is not decoded and shows the picture before it.
    bool isDropped(LONG pos);
    // Gives the probe the stream's headers that the first chunk carries in band, once.
    void readStreamHeaders();
    // Reads chunk `pos` into `into`; false for an empty or unreadable chunk.
    bool readChunk(LONG pos, std::vector<std::uint8_t>& into) const;
    std::span<const std::uint8_t> formatAt(LONG pos);
    bool isRealKey(LONG pos);
    LONG keyAtOrBefore(LONG pos);
    std::optional<int> leadingPictures(LONG key);
    // Frame `pos`'s FramePicture of `picture`; null when it cannot be rendered. `decoded`: the
    // picture came out of the decoder for this request, not out of the cache.
    std::shared_ptr<const FramePicture> compose(LONG pos, const decode::Picture& picture,
                                                bool decoded);

    std::shared_ptr<IAVIStream> m_stream;
    LONG m_length = 0;
    std::vector<std::uint8_t> m_format;   // the stream's first format
    std::vector<std::uint8_t> m_formatAt; // the format at the last position asked
    bool m_formatChanges = false; // palettized: the colour table may change along the stream
    decode::OutputFormat m_output;
    std::unique_ptr<decode::Decoder> m_decoder;
    std::optional<decode::KeyFrameProbe> m_probe;
    FrameCache m_cache;
    std::map<LONG, bool> m_keyVerdicts;
    std::map<LONG, bool> m_dropVerdicts; // chunks small enough to be dropped frames
    bool m_headersRead = false;          // the probe has seen the stream's first chunk
    std::map<LONG, std::optional<int>> m_leading;
    std::optional<decode::PictureOrder> m_order; // H.264
    std::map<LONG, Stretch> m_stretches;         // by the IDR chunk each starts at

    // The decoder's current run.
    bool m_running = false;
    bool m_ended = false; // drained at the end of the stream
    LONG m_next = 0;      // the next chunk to send
    Plan m_plan;
    int m_skipSlots = 0;
    std::deque<LONG> m_slots; // frames the next trusted pictures are, in display order
    LONG m_lastAssigned = -1;
    LONG m_target = -1;
    std::shared_ptr<const decode::Picture> m_found;
    LONG m_keepFrom = 0; // pictures of earlier frames in this run are not kept; -1: not known yet
    bool m_stepBack = false;     // the run was started for a step back
    bool m_packedSeen = false;   // a chunk with packed B-frames: then every B-VOP chunk is decoded
    bool m_scanningVops = false; // every chunk of the run so far was scanned for its VOPs
    LONG m_lostChunk = -1;       // the run's first chunk that holds no picture; -1: none so far
    std::map<LONG, std::optional<decode::PictureType>> m_runVops; // MPEG-4: read in this run
    LONG m_stretchFrom = 0;  // the stretch ranked last in this run
    LONG m_lastRequest = -1; // the frame asked for last
    // The frame decoded last was one step forward from the frame asked for before it.
    bool m_stepForward = false;
    std::size_t m_pictureBytes = 0;     // of one decoded picture; 0 until the first
    std::size_t m_longGopBudget = 0;    // the cache's share of the budget
    std::size_t m_stepBackPictures = 0; // what a run for a step back keeps at most

    std::size_t m_decoded = 0;
    std::vector<std::uint8_t> m_chunk; // the chunk being decoded
    const std::shared_ptr<PictureMemory> m_memory = std::make_shared<PictureMemory>();
    std::shared_ptr<const FramePicture> m_shown; // the picture made last
};

} // namespace vfw
