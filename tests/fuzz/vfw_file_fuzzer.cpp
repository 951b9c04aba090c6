// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the input is written to a file named .wav (when it says WAVE) or .avi, opened
// through AVIFile, and every stream's information, formats, samples, searches and times are
// read; every video frame is decoded forwards, then backwards from the end, and then frames are
// asked for in an order drawn from the input's bytes (what the frame cache and the key-frame
// search are for). Anything but a clean return is a fault.
#include "platform/vfw/avifile.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdint>
#include <vector>

namespace {

// Bounds for one input, so that a file claiming millions of tiny samples stays quick.
constexpr LONG maxSamples = 20000;
constexpr LONG audioBlock = 4096;
// Frames asked for backwards and at random, per video stream.
constexpr LONG maxBackwards = 300;
constexpr int jumps = 64;

void readFrames(PAVISTREAM stream, LONG length, fuzzinput::Order& order) {
    if (PGETFRAME frames = AVIStreamGetFrameOpen(stream, nullptr)) {
        for (LONG pos = 0; pos < length && pos < maxSamples; ++pos)
            AVIStreamGetFrame(frames, pos);
        for (LONG pos = length - 1; pos >= 0 && pos >= length - maxBackwards; --pos)
            AVIStreamGetFrame(frames, pos);
        AVIStreamGetFrameClose(frames);
    }
    // A reader of its own, whose first request may land anywhere.
    if (PGETFRAME frames = AVIStreamGetFrameOpen(stream, nullptr)) {
        for (int i = 0; i < jumps && length > 0; ++i)
            AVIStreamGetFrame(frames, order.next(length));
        AVIStreamGetFrameClose(frames);
    }
}

void readStream(PAVISTREAM stream, fuzzinput::Order& order) {
    AVISTREAMINFO info{};
    AVIStreamInfo(stream, &info, sizeof info);
    const LONG length = AVIStreamLength(stream);
    std::vector<std::uint8_t> buffer;
    for (const LONG pos : {LONG{0}, length / 2, length - 1, length}) {
        LONG size = 0;
        if (AVIStreamReadFormat(stream, pos, nullptr, &size) == AVIERR_OK && size > 0) {
            buffer.resize(static_cast<std::size_t>(size));
            AVIStreamReadFormat(stream, pos, buffer.data(), &size);
        }
        for (const LONG flags : {FIND_PREV | FIND_KEY, FIND_NEXT | FIND_KEY, FIND_PREV | FIND_ANY,
                                 FIND_NEXT | FIND_FORMAT, FIND_FROM_START | FIND_KEY})
            AVIStreamFindSample(stream, pos, flags);
        AVIStreamTimeToSample(stream, AVIStreamSampleToTime(stream, pos));
    }
    const LONG step = info.dwSampleSize != 0 ? audioBlock : 1;
    for (LONG pos = 0; pos < length && pos < maxSamples * step; pos += step) {
        LONG bytes = 0;
        LONG samples = 0;
        if (AVIStreamRead(stream, pos, step, nullptr, 0, &bytes, &samples) != AVIERR_OK)
            continue;
        buffer.resize(static_cast<std::size_t>(bytes));
        AVIStreamRead(stream, pos, step, buffer.data(), bytes, &bytes, &samples);
    }
    if (info.fccType == streamtypeVIDEO)
        readFrames(stream, length, order);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzinput::InputFile input(data, size);
    fuzzinput::Order order(data, size);
    PAVIFILE file = nullptr;
    if (AVIFileOpen(&file, input.path().c_str(), OF_READ, nullptr) == AVIERR_OK) {
        AVIFILEINFO info{};
        AVIFileInfo(file, &info, sizeof info);
        for (LONG i = 0; i < static_cast<LONG>(info.dwStreams); ++i) {
            PAVISTREAM stream = nullptr;
            if (AVIFileGetStream(file, &stream, 0, i) != AVIERR_OK)
                break;
            readStream(stream, order);
            AVIStreamRelease(stream);
        }
        AVIFileRelease(file);
    }
    return 0;
}
