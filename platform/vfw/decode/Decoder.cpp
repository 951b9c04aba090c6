// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/decode/Decoder.h"

#include "platform/vfw/decode/DibDecoder.h"
#include "platform/vfw/decode/FfmpegDecoder.h"
#include "platform/vfw/decode/ParallelDecoder.h"
#include "platform/vfw/decode/RleDecoder.h"
#include "platform/win/DibHeader.h"

namespace vfw::decode {

// Picks a stream's decoder from its header, trying uncompressed layouts first, then run-length
// coding, then FFmpeg for the rest. An unreadable header gives null. An FFmpeg stream ends up with
// either one decoder or a set of single-threaded ones.
std::unique_ptr<Decoder> makeDecoder(std::span<const std::uint8_t> format, FOURCC handler,
                                     const OutputFormat& output) {
    const auto header = win::readDibHeader(format);
    if (!header)
        return nullptr;
    if (DibDecoder::handles(*header))
        return std::make_unique<DibDecoder>(output);
    if (header->biCompression == BI_RLE8 || header->biCompression == BI_RLE4)
        return std::make_unique<RleDecoder>(output);
    auto decoder = FfmpegDecoder::open(format, handler, output);
    // Pictures coded on their own by a codec without frame threads: decoders of their own decode
    // several at once, each on one thread.
    const int workers = FfmpegDecoder::defaultThreads();
    // A null decoder leaves here too, so the later tests only run on an open one.
    if (!decoder || !decoder->independentPictures() || decoder->picturesInFlight() > 1 ||
        workers < 2)
        return decoder;
    std::vector<std::unique_ptr<Decoder>> decoders;
    for (int i = 0; i < workers; ++i) {
        auto single = FfmpegDecoder::open(format, handler, output, 1);
        // One failed open gives up the whole set: those opened so far are freed and the first
        // decoder serves alone.
        if (!single)
            return decoder;
        decoders.push_back(std::move(single));
    }
    // The first decoder is freed on return, as the set replaces it.
    return std::make_unique<ParallelDecoder>(std::move(decoders));
}

} // namespace vfw::decode
