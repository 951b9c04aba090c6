// SPDX-License-Identifier: GPL-3.0-or-later
// Where H.264 pictures are shown, from their slice headers, against the order FFmpeg shows them
// in (its frames' packet positions); and the stretches whose order is not known.
#include "platform/vfw/decode/PictureOrder.h"

#include "tests/platform/vfw/frames/ChunkStream.h"
#include "tests/support/FfmpegReference.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace vfw::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using decode::PictureOrder;

// For each chunk in decode order, where FFmpeg shows its picture: packets in file order, frames
// in display order, both with the packet's position in the file.
std::vector<int> ffmpegRanks(const std::string& path) {
    const auto packets = testsupport::ffprobeNumbers(path, "packet=pos");
    const auto frames = testsupport::ffprobeNumbers(path, "frame=pkt_pos");
    std::vector<int> ranks;
    for (const long long at : packets) {
        const auto shown = std::find(frames.begin(), frames.end(), at);
        ranks.push_back(shown == frames.end() ? -1 : static_cast<int>(shown - frames.begin()));
    }
    return ranks;
}

struct Movie {
    std::string path;
    std::vector<Bytes> chunks;
};

Movie load(const char* name) {
    Movie movie{testsupport::mediaPath(name), {}};
    const auto stream = ChunkStream::copyOf(*openVideo(movie.path));
    for (const Chunk& chunk : stream->chunks())
        movie.chunks.push_back(chunk.data);
    return movie;
}

// The stretch from `chunks[from]` on, the stream's first chunk giving the parameter sets.
std::optional<std::vector<PictureOrder::Shown>> stretchOf(const std::vector<Bytes>& chunks,
                                                          std::size_t from, int longest = 1024) {
    const PictureOrder order({});
    const auto chunk = [&](int i) -> std::optional<Bytes> {
        if (from + static_cast<std::size_t>(i) >= chunks.size())
            return std::nullopt;
        return chunks[from + static_cast<std::size_t>(i)];
    };
    return order.stretch(from == 0 ? Bytes{} : chunks.front(), chunk, longest);
}

TEST(PictureOrder, RanksAreTheOrderFfmpegShowsTheStretchsPicturesIn) {
    struct Case {
        const char* movie;
        std::size_t from;
        std::size_t length; // up to the next IDR picture or the end
    };
    // Closed GOPs of 40, and open ones: a single IDR picture and then 119 chunks whose order
    // counts wrap round their field's width several times.
    for (const Case c :
         {Case{"frames_h264_pyramid.avi", 0, 40}, Case{"frames_h264_pyramid.avi", 40, 40},
          Case{"frames_h264_pyramid.avi", 80, 40}, Case{"frames_h264_opengop.avi", 0, 120}}) {
        SCOPED_TRACE(std::string(c.movie) + " from " + std::to_string(c.from));
        const Movie movie = load(c.movie);
        const auto expected = ffmpegRanks(movie.path);
        ASSERT_EQ(expected.size(), movie.chunks.size());
        const auto shown = stretchOf(movie.chunks, c.from);
        ASSERT_TRUE(shown);
        ASSERT_EQ(shown->size(), c.length);
        std::size_t unreferenced = 0;
        for (std::size_t i = 0; i < c.length; ++i) {
            EXPECT_EQ((*shown)[i].rank, expected[c.from + i] - static_cast<int>(c.from))
                << "chunk " << c.from + i;
            unreferenced += (*shown)[i].reference ? 0 : 1;
        }
        EXPECT_GT(unreferenced, c.length / 4) << "x264's B-pyramid leaves about half unreferenced";
        EXPECT_TRUE((*shown)[0].reference);
    }
}

TEST(PictureOrder, StretchesWhoseOrderIsNotKnownAreNotRanked) {
    const Movie movie = load("frames_h264_pyramid.avi");
    struct Case {
        const char* name;
        std::vector<Bytes> chunks;
        std::size_t from;
        int longest = 1024;
    };
    auto repeated = movie.chunks;
    repeated.insert(repeated.begin() + 6, movie.chunks[5]); // two pictures with one count
    const Case cases[] = {
        {"starts at a picture that is no IDR", movie.chunks, 1},
        {"longer than the longest asked", movie.chunks, 0, 39},
        {"two pictures with the same count", repeated, 0},
    };
    ASSERT_TRUE(stretchOf(movie.chunks, 0, 40)) << "the stretch as it is";
    for (const Case& c : cases)
        EXPECT_FALSE(stretchOf(c.chunks, c.from, c.longest)) << c.name;
}

TEST(PictureOrder, ChunksWithoutAPictureLeaveTheirPlacesEmpty) {
    const Movie movie = load("frames_h264_pyramid.avi");
    const auto expected = ffmpegRanks(movie.path);
    constexpr std::size_t length = 40;
    auto zeroed = movie.chunks;
    zeroed[7].assign(zeroed[7].size(), 0);
    auto headerOnly = movie.chunks;
    // The first chunk's parameter sets without its picture.
    headerOnly.insert(headerOnly.begin() + 3,
                      Bytes(movie.chunks[0].begin(), movie.chunks[0].begin() + 40));
    struct Case {
        const char* name;
        const std::vector<Bytes>& chunks;
        std::size_t without; // the chunk without a picture
    };
    for (const Case& c : {Case{"zeroed", zeroed, 7}, Case{"header only", headerOnly, 3}}) {
        SCOPED_TRACE(c.name);
        const auto shown = stretchOf(c.chunks, 0);
        ASSERT_TRUE(shown);
        const bool inserted = c.chunks.size() > movie.chunks.size();
        ASSERT_EQ(shown->size(), length + (inserted ? 1 : 0));
        for (std::size_t i = 0; i < shown->size(); ++i) {
            const std::size_t original = inserted && i > c.without ? i - 1 : i;
            EXPECT_EQ((*shown)[i].rank, i == c.without ? -1 : expected[original]) << "chunk " << i;
        }
    }
}

} // namespace
} // namespace vfw::test
