// SPDX-License-Identifier: GPL-3.0-or-later
// A file opened again while it is open shares what the first open parsed, index and all, each open
// with streams of its own; a file changed or replaced meanwhile is parsed afresh.
#include "platform/vfw/FileHandlers.h"
#include "platform/vfw/ReadFile.h"
#include "tests/platform/vfw/files/TestFiles.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace vfwtest {
namespace {

std::shared_ptr<const vfw::FileData> parsed(const std::string& path) {
    std::shared_ptr<IAVIFile> file;
    EXPECT_EQ(vfw::openForReading(path, file), AVIERR_OK);
    return file ? static_cast<const vfw::ReadFile&>(*file).data() : nullptr;
}

TEST(OpensOfOneFile, ShareTheParseWhileOneIsOpen) {
    TempDir dir;
    const std::string path = dir.path("movie.avi");
    writeBytes(path, buildAvi({}));
    std::shared_ptr<IAVIFile> first, second;
    ASSERT_EQ(vfw::openForReading(path, first), AVIERR_OK);
    ASSERT_EQ(vfw::openForReading(path, second), AVIERR_OK);
    const auto& data = static_cast<const vfw::ReadFile&>(*first).data();
    EXPECT_EQ(static_cast<const vfw::ReadFile&>(*second).data(), data);
    std::shared_ptr<IAVIStream> a, b;
    ASSERT_EQ(first->getStream(a, streamtypeVIDEO, 0), AVIERR_OK);
    ASSERT_EQ(second->getStream(b, streamtypeVIDEO, 0), AVIERR_OK);
    EXPECT_NE(a, b) << "each open has streams of its own";

    // Written again in place (5 frames become 3), and replaced by another file under its name:
    // each is the file as it is now.
    AviLayout shorter;
    shorter.sizes = {24, 24, 24};
    writeBytes(path, buildAvi(shorter));
    const auto rewritten = parsed(path);
    ASSERT_TRUE(rewritten);
    EXPECT_NE(rewritten, data);
    EXPECT_EQ(rewritten->streams.front()->length, 3);
    const std::string other = dir.path("other.avi");
    writeBytes(other, buildAvi({}));
    std::filesystem::rename(other, path);
    const auto replaced = parsed(path);
    ASSERT_TRUE(replaced);
    EXPECT_NE(replaced, rewritten);
    EXPECT_EQ(replaced->streams.front()->length, 5);
    EXPECT_EQ(data->streams.front()->length, 5) << "the first opens keep what they opened";
}

} // namespace
} // namespace vfwtest
