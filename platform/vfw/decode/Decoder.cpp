#include "platform/vfw/decode/Decoder.h"

#include "platform/vfw/decode/DibDecoder.h"
#include "platform/vfw/decode/DibFormat.h"
#include "platform/vfw/decode/FfmpegDecoder.h"
#include "platform/vfw/decode/RleDecoder.h"

namespace vfw::decode {

std::unique_ptr<Decoder> makeDecoder(std::span<const std::uint8_t> format, FOURCC handler,
                                     const OutputFormat& output) {
    const auto header = readHeader(format);
    if (!header)
        return nullptr;
    if (DibDecoder::handles(*header))
        return std::make_unique<DibDecoder>(output);
    if (header->biCompression == BI_RLE8 || header->biCompression == BI_RLE4)
        return std::make_unique<RleDecoder>(output);
    return FfmpegDecoder::open(format, handler, output);
}

} // namespace vfw::decode
