// SPDX-License-Identifier: GPL-3.0-or-later
// The decoders behind the frame reader: each turns the chunks of one video stream into pictures
// in the reader's output layout.
//
// A decoder is owned by one frame reader and used from its thread only. Pictures are shared
// immutable values: the reader's cache keeps them after the decoder has moved on.
#pragma once

#include "platform/vfw/PictureMemory.h"
#include "platform/vfw/decode/KeyFrameProbe.h"
#include "platform/win/dib.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vfw::decode {

// What the frame reader delivers: the packed DIB's header fields that do not change per frame.
struct OutputFormat {
    LONG width = 0;
    LONG height = 0;
    WORD bitCount = 24;   // 8 (with a colour table), 24 or 32 (the fourth byte 0xFF)
    bool grey = false;    // 8-bit output with a grey colour table instead of the stream's
    bool topDown = false; // rows from the top, else from the bottom as DIBs keep them

    std::size_t rowBytes() const { return win::dibRowBytes(width, bitCount); }
    std::size_t imageBytes() const { return rowBytes() * static_cast<std::size_t>(height); }
    // Where row `y` of the picture, counted from the top, starts in the rows.
    std::size_t rowOffset(std::size_t y) const {
        const auto rows = static_cast<std::size_t>(height);
        return (topDown ? y : rows - 1 - y) * rowBytes();
    }
};

// One decoded picture in the output layout.
class Picture {
public:
    Picture() = default;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    virtual ~Picture() = default;

    // Memory the picture holds, for the cache's budget.
    virtual std::size_t bytes() const = 0;
    // Writes the rows, in the output's order, into `bits` of OutputFormat::imageBytes() bytes.
    // `decoding`: the decoder works on the next pictures meanwhile (it has just made this one).
    virtual bool render(std::uint8_t* bits, bool decoding) const = 0;
};

// A picture that is already in the output layout, in memory from its decoder's pool.
class DibPicture final : public Picture {
public:
    // `size` bytes of rows from `memory`, which the decoder fills before it hands the picture on.
    DibPicture(std::shared_ptr<PictureMemory> memory, std::size_t size);
    ~DibPicture() override;
    std::size_t bytes() const override { return m_size; }
    bool render(std::uint8_t* bits, bool decoding) const override;
    std::uint8_t* rows() { return m_rows.get(); }

private:
    std::shared_ptr<PictureMemory> m_memory;
    std::size_t m_size;
    std::unique_ptr<std::uint8_t[]> m_rows;
};

// A picture that came out of the decoder, tagged with the position of the chunk that carried it.
struct DecodedPicture {
    LONG chunk = 0;
    std::shared_ptr<const Picture> picture;
};

class Decoder {
public:
    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    virtual ~Decoder() = default;

    // True when every chunk decodes on its own, so that no earlier chunk is ever needed.
    virtual bool intraOnly() const = 0;

    // True when every picture is coded on its own, whatever the chunks' key-frame flags: keeping
    // many decoded pictures then saves nothing, since showing one again costs one decode.
    virtual bool independentPictures() const { return intraOnly(); }

    // Pictures the decoder works on at once (its frame threads), and so may hold back before the
    // first comes out.
    virtual int picturesInFlight() const { return 1; }

    // How the chunks' own bitstream tells key frames and reordering.
    virtual Bitstream bitstream() const { return Bitstream::Plain; }

    // True when pictures may come out in another order than their chunks went in (B-frames).
    // False: each picture comes out after those of the chunks sent before it, tagged with its
    // own chunk.
    virtual bool reorders() const { return false; }

    // True once a chunk held the pictures of others (DivX's packed B-frames), which then come
    // out tagged with the chunks after it.
    virtual bool unpacks() const { return false; }

    // Keeps memory for as many pictures as `pictures` once they are let go, for the next ones;
    // what the frame cache may keep.
    virtual void keepSpares(std::size_t) {}
    // Lets go of the memory kept for the next pictures, and keeps none until keepSpares is called.
    virtual void releaseSpares() {}
    // A run is about to hold as many pictures as `pictures` at once: the memory for those not out
    // yet is readied beside the decoding, within the spares kept, rather than fresh on its way.
    virtual void prepare(std::size_t) noexcept {}

    // Drops all state: the next chunk sent starts a new run at a key frame.
    virtual void reset() = 0;

    // Decodes the (non-empty) chunk of frame `pos` with the stream's format at that position.
    // Pictures that become ready are appended to `out` in display order. False when the chunk
    // could not be decoded; the run may go on.
    virtual bool send(LONG pos, std::span<const std::uint8_t> chunk,
                      std::span<const std::uint8_t> format, std::vector<DecodedPicture>& out) = 0;
    // The same for a chunk read into `chunk`, whose memory the decoder may take for the picture,
    // leaving other memory, or none, there for the next chunk: a picture that is its chunk as read
    // (uncompressed rows in the output's layout) costs no copy. By default send() as it is.
    virtual bool sendTaking(LONG pos, std::vector<std::uint8_t>& chunk,
                            std::span<const std::uint8_t> format,
                            std::vector<DecodedPicture>& out) {
        return send(pos, chunk, format, out);
    }

    // The end of the stream: appends the pictures still held back. The run ends.
    virtual void drain(std::vector<DecodedPicture>& out) = 0;
};

// The decoder for a stream with format `format` (a BITMAPINFOHEADER and what follows it) and
// stream handler `handler`, delivering `output`; null when no decoder handles the format.
std::unique_ptr<Decoder> makeDecoder(std::span<const std::uint8_t> format, FOURCC handler,
                                     const OutputFormat& output);

} // namespace vfw::decode
