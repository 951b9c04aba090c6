// SPDX-License-Identifier: GPL-3.0-or-later
// The frame reader behind AVIStreamGetFrame: frame N of a video stream as a packed DIB.
//
// Frame N is the stream's Nth index entry; a dropped frame (an empty chunk, or a chunk whose
// bitstream says it is one) shows the picture before it, and a frame whose chunk holds nothing a
// decoder reads shows nothing. A request is a short sequence of steps: the frame shown again, or
// another reader's picture of it (SharedPictures), or the picture of the last frame at or before
// it that is not dropped, from the cache or from a run
// of the decoder (DecoderRun, started where the RunPlanner says, kept as the CachePolicy says,
// its chunks read through a StreamAnalyser of the codec's family), composed into a FramePicture.
// Its decoder is the one the stream's last reader to close left (DecoderShelf) when it fits, and
// goes there as it closes.
//
// Frames leave the reader as FramePictures, converted once, straight into the layout it was
// opened for: shared and immutable, they outlive the reader and may go to any thread. The AVIFile
// surface (a PGETFRAME) hands out the bytes of the last one; the playback device opens a reader
// for 32-bit top-down pictures and queues them. A reader is owned by one of them and used from one
// thread at a time (its decoders' own threads aside).
#pragma once

#include "platform/vfw/CachePolicy.h"
#include "platform/vfw/DecoderRun.h"
#include "platform/vfw/DecoderShelf.h"
#include "platform/vfw/FrameCache.h"
#include "platform/vfw/FramePicture.h"
#include "platform/vfw/IAVIStream.h"
#include "platform/vfw/IGetFrame.h"
#include "platform/vfw/RunPlanner.h"
#include "platform/vfw/SharedPictures.h"
#include "platform/vfw/StreamAnalyser.h"
#include "platform/vfw/StreamChunks.h"
#include "platform/vfw/decode/Decoder.h"

#include <memory>
#include <optional>
#include <stop_token>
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
    ~FrameReader() override;

    // Frame `pos`'s picture; null when it cannot be decoded (a frame whose chunk holds nothing a
    // decoder reads). Asked for the same frame again, the same picture; asked for a frame whose
    // picture in this layout another reader of the stream shows, that picture.
    std::shared_ptr<const FramePicture> picture(LONG pos);
    // The same, given up between two calls of the decoder once `stop` is requested: nothing then,
    // and nothing is shown or kept as the frame's picture. The pictures the run made on its way
    // are whole; a request for the frame again goes on from them.
    std::optional<std::shared_ptr<const FramePicture>> picture(LONG pos, std::stop_token stop);
    // The packed DIB of picture(pos), held until the next call.
    const void* getFrame(LONG pos) override;
    // From now on every picture comes out of this reader's own run, never another reader's: for
    // a reader that goes on to the frames after (the playback device's), whose run must be there.
    void decodeOwnPictures() { m_takeShared = false; }
    // Lets go of the memory kept for the next pictures: nothing is stepping or playing.
    void releaseSpareMemory() { m_memory->releaseSpares(); }

    const decode::OutputFormat& output() const { return m_output; }
    // Pictures the decoder has delivered since the reader opened: what a test of the cache counts.
    std::size_t decodedPictures() const { return m_run.decodedPictures(); }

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

    // The decoded picture of `frame`, not a dropped one, which the cache does not hold.
    std::shared_ptr<const decode::Picture> decode(LONG frame, std::stop_token stop);
    // Frame `pos`'s FramePicture of `picture`; null when it cannot be rendered. `decoded`: the
    // picture came out of the decoder for this request, not out of the cache.
    std::shared_ptr<const FramePicture> compose(LONG pos, const decode::Picture& picture,
                                                bool decoded);

    decode::OutputFormat m_output;
    std::unique_ptr<decode::Decoder> m_decoder;
    StreamChunks m_chunks;
    std::unique_ptr<StreamAnalyser> m_analyser;
    RunPlanner m_planner;
    FrameCache m_cache;
    CachePolicy m_policy;
    DecoderRun m_run;
    LONG m_lastRequest = -1; // the frame decoded or found last
    const std::shared_ptr<PictureMemory> m_memory = std::make_shared<PictureMemory>();
    std::shared_ptr<SharedPictures> m_shared;    // the stream's readers', or null
    bool m_takeShared = true;                    // takes their pictures
    std::shared_ptr<DecoderShelf> m_shelf;       // where the decoder goes as the reader closes
    int m_threads;                               // the decoder's, as the shelf tells them apart
    std::shared_ptr<const FramePicture> m_shown; // the picture shown last
};

} // namespace vfw
