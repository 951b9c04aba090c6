// SPDX-License-Identifier: GPL-3.0-or-later
// Every call of the AVIFile surface given a handle that names nothing it may use: null, made up,
// stale (released, with a newer object of its kind opened after it, where a reused address
// would have aliased it) and foreign (a live handle of another kind). Each call answers its own
// error code, clears its outputs and leaves every live object as it was.
#include "platform/vfw/StreamHandles.h"
#include "tests/platform/vfw/files/TestFiles.h"
#include "tests/support/TestNames.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace vfwtest {
namespace {

// Drives a table of calls, each wrapped as a function of an untyped handle, against the bad
// handles a fixture makes for the kind that call expects. The fixture opens, closes and reopens a
// file, a stream and a frame reader, so it holds one stale and one live handle of each kind. The
// test passes each bad handle to the call, compares the result with the table, then uses the live
// handles to see that their counts and contents did not move. The wrappers check outputs
// themselves, since the table compares only the result.
enum class Kind { File, Stream, FrameReader };

// Counts, error codes, times and null tests all widen to 64 bits, so one comparison serves the
// whole table. A call that returns a pointer is first turned into 1 or 0, and 0 is then its
// refusal.
struct HandleCall {
    std::string name;
    Kind kind;
    std::function<std::int64_t(void* handle)> call;
    std::int64_t refused;
};

void PrintTo(const HandleCall& c, std::ostream* os) {
    *os << c.name;
}

// The casts check nothing, which is what lets a stream or reader handle arrive where a file is
// expected.
PAVIFILE asFile(void* h) {
    return static_cast<PAVIFILE>(h);
}
PAVISTREAM asStream(void* h) {
    return static_cast<PAVISTREAM>(h);
}
PGETFRAME asReader(void* h) {
    return static_cast<PGETFRAME>(h);
}

const HandleCall handleCalls[] = {
    {"AVIFileAddRef", Kind::File, [](void* h) { return AVIFileAddRef(asFile(h)); }, 0},
    {"AVIFileRelease", Kind::File, [](void* h) { return AVIFileRelease(asFile(h)); }, 0},
    {"AVIFileInfo", Kind::File,
     [](void* h) {
         AVIFILEINFO info;
         // Filled with 0xAB so that a zero dwStreams shows the call cleared the structure, not
         // that the memory happened to be zero.
         std::memset(&info, 0xAB, sizeof info);
         const HRESULT hr = AVIFileInfo(asFile(h), &info, sizeof info);
         EXPECT_EQ(info.dwStreams, 0u);
         return hr;
     },
     AVIERR_BADHANDLE},
    {"AVIFileGetStream", Kind::File,
     [](void* h) {
         // Starts non-null, so the null afterwards shows that the call wrote to it.
         PAVISTREAM stream = reinterpret_cast<PAVISTREAM>(std::uintptr_t{0x5678});
         const HRESULT hr = AVIFileGetStream(asFile(h), &stream, streamtypeVIDEO, 0);
         EXPECT_EQ(stream, nullptr);
         return hr;
     },
     AVIERR_BADHANDLE},
    {"AVIFileCreateStream", Kind::File,
     [](void* h) {
         PAVISTREAM stream = reinterpret_cast<PAVISTREAM>(std::uintptr_t{0x5678});
         AVISTREAMINFO info = newStreamInfo(streamtypeAUDIO, 8000, 1);
         const HRESULT hr = AVIFileCreateStream(asFile(h), &stream, &info);
         EXPECT_EQ(stream, nullptr);
         return hr;
     },
     AVIERR_BADHANDLE},
    {"AVIStreamAddRef", Kind::Stream, [](void* h) { return AVIStreamAddRef(asStream(h)); }, 0},
    {"AVIStreamRelease", Kind::Stream, [](void* h) { return AVIStreamRelease(asStream(h)); }, 0},
    {"AVIStreamInfo", Kind::Stream,
     [](void* h) {
         AVISTREAMINFO info;
         std::memset(&info, 0xAB, sizeof info);
         const HRESULT hr = AVIStreamInfo(asStream(h), &info, sizeof info);
         EXPECT_EQ(info.dwLength, 0u);
         return hr;
     },
     AVIERR_BADHANDLE},
    {"AVIStreamStart", Kind::Stream, [](void* h) { return AVIStreamStart(asStream(h)); }, -1},
    {"AVIStreamLength", Kind::Stream, [](void* h) { return AVIStreamLength(asStream(h)); }, -1},
    {"AVIStreamReadFormat", Kind::Stream,
     [](void* h) {
         // With no buffer the call asks for the size alone; the 7 must be replaced by 0 even
         // though the call fails.
         LONG size = 7;
         const HRESULT hr = AVIStreamReadFormat(asStream(h), 0, nullptr, &size);
         EXPECT_EQ(size, 0);
         return hr;
     },
     AVIERR_BADHANDLE},
    {"AVIStreamSetFormat", Kind::Stream,
     [](void* h) {
         Bytes format = bitmapInfo(4, 2, 24);
         return AVIStreamSetFormat(asStream(h), 0, format.data(), LONG(format.size()));
     },
     AVIERR_BADHANDLE},
    {"AVIStreamRead", Kind::Stream,
     [](void* h) {
         LONG bytes = 7;
         LONG samples = 7;
         const HRESULT hr = AVIStreamRead(asStream(h), 0, 1, nullptr, 0, &bytes, &samples);
         EXPECT_EQ(bytes, 0);
         EXPECT_EQ(samples, 0);
         return hr;
     },
     AVIERR_BADHANDLE},
    {"AVIStreamWrite", Kind::Stream,
     [](void* h) {
         Bytes data(24);
         LONG samples = 7;
         LONG bytes = 7;
         const HRESULT hr = AVIStreamWrite(asStream(h), 0, 1, data.data(), LONG(data.size()),
                                           AVIIF_KEYFRAME, &samples, &bytes);
         EXPECT_EQ(samples, 0);
         EXPECT_EQ(bytes, 0);
         return hr;
     },
     AVIERR_BADHANDLE},
    {"AVIStreamSampleToTime", Kind::Stream,
     [](void* h) { return AVIStreamSampleToTime(asStream(h), 0); }, -1},
    {"AVIStreamTimeToSample", Kind::Stream,
     [](void* h) { return AVIStreamTimeToSample(asStream(h), 0); }, -1},
    {"AVIStreamFindSample", Kind::Stream,
     [](void* h) { return AVIStreamFindSample(asStream(h), 0, FIND_KEY | FIND_PREV); }, -1},
    {"AVIStreamGetFrameOpen", Kind::Stream,
     [](void* h) { return std::int64_t{AVIStreamGetFrameOpen(asStream(h), nullptr) != nullptr}; },
     0},
    {"AVIStreamGetFrame", Kind::FrameReader,
     [](void* h) { return std::int64_t{AVIStreamGetFrame(asReader(h), 0) != nullptr}; }, 0},
    {"AVIStreamGetFrameClose", Kind::FrameReader,
     [](void* h) { return AVIStreamGetFrameClose(asReader(h)); }, AVIERR_BADHANDLE},
};

class HandleTable : public testing::TestWithParam<HandleCall> {
protected:
    void SetUp() override {
        writeBytes(m_dir.path("a.avi"), buildAvi({}));
        AviLayout b;
        // Seven frames, where the default layout of a.avi has five, so a length of 7 can only be
        // b.avi's.
        b.sizes.assign(7, 24);
        writeBytes(m_dir.path("b.avi"), buildAvi(b));
        // Each stale handle is released before the live one of its kind is made.
        m_staleFile = open("a.avi");
        AVIFileRelease(m_staleFile);
        m_file = open("b.avi");
        // A fatal failure here skips the test body but not TearDown, which then passes handles
        // that are still null to the releases; the table expects those to be refused.
        ASSERT_EQ(AVIFileGetStream(m_file, &m_staleStream, streamtypeVIDEO, 0), AVIERR_OK);
        AVIStreamRelease(m_staleStream);
        ASSERT_EQ(AVIFileGetStream(m_file, &m_stream, streamtypeVIDEO, 0), AVIERR_OK);
        m_staleReader = AVIStreamGetFrameOpen(m_stream, nullptr);
        ASSERT_NE(m_staleReader, nullptr);
        // m_stream stays open across both readers, so the stale and the live reader come from the
        // same stream.
        AVIStreamGetFrameClose(m_staleReader);
        m_reader = AVIStreamGetFrameOpen(m_stream, nullptr);
        ASSERT_NE(m_reader, nullptr);
    }
    void TearDown() override {
        AVIStreamGetFrameClose(m_reader);
        AVIStreamRelease(m_stream);
        AVIFileRelease(m_file);
    }

    // Uses EXPECT because the fatal ASSERT macros need a function that returns void; a failed open
    // hands null to the caller.
    PAVIFILE open(const std::string& name) {
        PAVIFILE file = nullptr;
        EXPECT_EQ(AVIFileOpen(&file, m_dir.path(name).c_str(), OF_READ, nullptr), AVIERR_OK);
        return file;
    }

    struct BadHandle {
        const char* name;
        void* value;
    };
    // What a call expecting a handle of `kind` must refuse.
    std::vector<BadHandle> badHandles(Kind kind) {
        // Static, so its address stays valid after the function returns. It points at real memory
        // that was never given out as a handle.
        static int notAnObject = 0;
        std::vector<BadHandle> handles = {
            {"null", nullptr},
            {"made up", reinterpret_cast<void*>(std::uintptr_t{0x1234})},
            {"an address", &notAnObject},
        };
        const std::pair<Kind, std::pair<void*, void*>> kinds[] = {
            {Kind::File, {m_staleFile, m_file}},
            {Kind::Stream, {m_staleStream, m_stream}},
            {Kind::FrameReader, {m_staleReader, m_reader}},
        };
        // Adds one stale handle and two foreign ones. For Kind::Stream these are m_file,
        // m_staleStream and m_reader, so with the three fixed entries a call sees six bad handles.
        for (const auto& [other, staleAndLive] : kinds) {
            if (other == kind)
                handles.push_back({"stale", staleAndLive.first});
            else
                handles.push_back({"foreign", staleAndLive.second});
        }
        return handles;
    }

    TempDir m_dir;
    PAVIFILE m_staleFile = nullptr;
    PAVIFILE m_file = nullptr;
    PAVISTREAM m_staleStream = nullptr;
    PAVISTREAM m_stream = nullptr;
    PGETFRAME m_staleReader = nullptr;
    PGETFRAME m_reader = nullptr;
};

TEST_P(HandleTable, RefusesNullMadeUpStaleAndForeignHandles) {
    const HandleCall& c = GetParam();
    for (const auto& bad : badHandles(c.kind)) {
        // Names the bad handle in failures, including those of the checks made inside the
        // wrappers.
        SCOPED_TRACE(bad.name);
        EXPECT_EQ(c.call(bad.value), c.refused);
    }
    // The live objects are untouched, their counts too.
    AVIFILEINFO info{};
    EXPECT_EQ(AVIFileInfo(m_file, &info, sizeof info), AVIERR_OK);
    EXPECT_EQ(info.dwLength, 7u);
    // Opening gave one count and this adds the second; a bad call that had moved the count would
    // show here. The release below puts it back to 1 for TearDown.
    EXPECT_EQ(AVIFileAddRef(m_file), 2u);
    EXPECT_EQ(AVIFileRelease(m_file), 1u);
    EXPECT_EQ(AVIStreamLength(m_stream), 7);
    // The open reader does not show in this count: the fixture's own reference and this one make
    // 2.
    EXPECT_EQ(AVIStreamAddRef(m_stream), 2u);
    EXPECT_EQ(AVIStreamRelease(m_stream), 1u);
    // Frame 6 is the last of the seven, so the reader still reaches the end of its stream.
    EXPECT_NE(AVIStreamGetFrame(m_reader, 6), nullptr);
    // Being passed to a call, AVIStreamAddRef included, must not bring the released stream back.
    EXPECT_EQ(vfw::streamFromHandle(m_staleStream), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Calls, HandleTable, testing::ValuesIn(handleCalls),
                         testsupport::PrintedName());

} // namespace
} // namespace vfwtest
