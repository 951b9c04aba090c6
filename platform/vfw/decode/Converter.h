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

    // Writes `frame` bottom-up into `bits` of the output's image size. `decoding`: the decoder
    // works on the next pictures meanwhile.
    bool convert(const AVFrame& frame, std::uint8_t* bits, bool decoding);

private:
    struct Scaler {
        SwsContextPtr context;
        bool inPlace = false; // writes the output's rows as they are, and nothing past them
    };

    AVPixelFormat targetFormat() const;
    SwsContext* makeContext(const AVFrame& frame, int threads) const;
    bool scale(SwsContext& context, const AVFrame& frame, std::uint8_t* first, int stride);
    bool convertRoomy(SwsContext& context, const AVFrame& frame, std::uint8_t* bits);
    bool writesInPlace(SwsContext& context, const AVFrame& frame);

    OutputFormat m_output;
    std::array<int, 2> m_threads;     // while decoding, and otherwise
    std::array<Scaler, 2> m_scalers;  // made when first used
    FramePtr m_target;                // the output rows as sws_scale_frame takes them
    std::vector<std::uint8_t> m_rows; // rows with room past their end
    int m_width = 0;
    int m_height = 0;
    AVPixelFormat m_format = AV_PIX_FMT_NONE;
    AVColorSpace m_space = AVCOL_SPC_UNSPECIFIED;
    AVColorRange m_range = AVCOL_RANGE_UNSPECIFIED;
};

} // namespace vfw::decode
