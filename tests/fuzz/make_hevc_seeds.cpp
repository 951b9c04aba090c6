// SPDX-License-Identifier: GPL-3.0-or-later
// Writes seeds of the fuzzers from the H.265 movie it is given: the movie with the stream's
// parameter sets and SEI again after every chunk's slices, once framed by start codes and once
// length-prefixed (the shape of chunk that once made libavcodec's frame threads read freed state).
#include "tests/platform/vfw/frames/HevcHeadersAfterSlices.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SOURCE.avi START_CODES.avi LENGTH_PREFIXED.avi\n", argv[0]);
        return 2;
    }
    const auto original = vfw::test::openVideo(argv[1]);
    if (!original) {
        std::fprintf(stderr, "%s: no video stream to read\n", argv[1]);
        return 1;
    }
    using vfw::test::HevcFraming;
    for (const auto& [framing, path] : {std::pair{HevcFraming::startCodes, argv[2]},
                                        std::pair{HevcFraming::lengthPrefixed, argv[3]}}) {
        const auto stream = vfw::test::withHeadersAfterSlices(*original, framing);
        if (!stream || vfw::test::writeVideo(path, original->info(), stream->format(),
                                             stream->chunks()) != AVIERR_OK) {
            std::fprintf(stderr, "%s: not written\n", path);
            return 1;
        }
    }
    return 0;
}
