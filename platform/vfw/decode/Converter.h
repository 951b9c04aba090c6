// SPDX-License-Identifier: GPL-3.0-or-later
// Converts decoded frames to the output layout, as FFmpeg's command-line tool does: bicubic
// scaling flags, the frame's own colour matrix and range. Shared by a decoder's pictures and used
// on the frame reader's thread only.
#pragma once

#include "platform/vfw/decode/Decoder.h"
#include "platform/vfw/decode/FfmpegPtr.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vfw::decode {

class Converter {
public:
    // `threads`: the slice threads of a conversion; `whileDecoding` those of one while the decoder
    // decodes beside it.
    Converter(const OutputFormat& output, int threads, int whileDecoding);

    // Writes `frame` into `bits` of the output's image size, its rows in the output's order, a
    // 32-bit output's fourth bytes 0xFF. `decoding`: the decoder works on the next pictures
    // meanwhile.
    bool convert(const AVFrame& frame, std::uint8_t* bits, bool decoding);

private:
    // How frames of one layout are converted: into the output in place, as far as the context
    // gets each row right there, the rest of each row from a strip at its right; or, where neither
    // can be trusted, into rows with room and copied.
    struct Scaler {
        SwsContextPtr context;
        int inPlacePixels = 0; // of each row, converted right in place; 0: rows with room
        SwsContextPtr strip;   // the pixels from `stripFrom` on, when in place leaves some out
        int stripFrom = 0;
    };

    AVPixelFormat targetFormat() const;
    SwsContext* makeContext(const AVFrame& frame, int width, int threads) const;
    bool scale(SwsContext& context, const AVFrame& frame, std::uint8_t* first, int stride);
    bool convertInPlace(Scaler& scaler, const AVFrame& frame, std::uint8_t* bits);
    bool convertStrip(Scaler& scaler, const AVFrame& frame, std::uint8_t* bits);
    bool convertRoomy(SwsContext& context, const AVFrame& frame, std::uint8_t* bits);
    void probe(Scaler& scaler, const AVFrame& frame);
    // Takes what `probed`, a scaler of the same frames, found.
    void follow(Scaler& scaler, const Scaler& probed, const AVFrame& frame);
    int roomyRowBytes(int width) const;

    OutputFormat m_output;
    std::array<int, 2> m_threads;     // while decoding, and otherwise
    std::array<Scaler, 2> m_scalers;  // made when first used
    FramePtr m_target;                // the output rows as sws_scale_frame takes them
    std::vector<std::uint8_t> m_rows; // rows with room past their end, or a strip's
    int m_width = 0;
    int m_height = 0;
    AVPixelFormat m_format = AV_PIX_FMT_NONE;
    AVColorSpace m_space = AVCOL_SPC_UNSPECIFIED;
    AVColorRange m_range = AVCOL_RANGE_UNSPECIFIED;
};

} // namespace vfw::decode
