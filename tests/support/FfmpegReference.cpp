// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/FfmpegReference.h"

#include "tests/support/Process.h"

#include <cctype>
#include <cstring>
#include <sstream>

namespace testsupport {

// Builds command lines for ffmpeg and ffprobe, runs them through runProcess and turns the captured
// standard output into frames, samples, numbers or text. The functions share no state, and each
// call starts a process of its own. Those that return frames or samples give an empty vector when
// the tool exits with anything but 0, so a test has to check for emptiness before it compares.
std::string mediaPath(const std::string& name) {
    return std::string(STILLPICK_TEST_MEDIA_DIR) + "/" + name;
}

std::vector<std::uint8_t> ffmpegFrame(const std::string& path, int n, const std::string& pixFmt) {
    // The comma inside eq() is escaped because a bare one would end the filter in FFmpeg's filter
    // syntax. Frames count from 0, and passthrough keeps FFmpeg from repeating or dropping frames
    // to hold a constant rate.
    const auto result =
        runProcess({STILLPICK_FFMPEG, "-nostdin", "-v", "error", "-i", path, "-map", "0:v:0", "-vf",
                    "select=eq(n\\," + std::to_string(n) + ")", "-fps_mode", "passthrough",
                    "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", pixFmt, "-"});
    if (result.exitCode != 0)
        return {};
    return {result.output.begin(), result.output.end()};
}

std::vector<std::vector<std::uint8_t>> ffmpegFrames(const std::string& path, std::size_t frameBytes,
                                                    const std::string& pixFmt) {
    const auto result =
        runProcess({STILLPICK_FFMPEG, "-nostdin", "-v", "error", "-i", path, "-map", "0:v:0",
                    "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", pixFmt, "-"});
    std::vector<std::vector<std::uint8_t>> frames;
    // A frame size of 0 would never advance the loop below.
    if (result.exitCode != 0 || frameBytes == 0)
        return frames;
    // Cuts the stream into whole frames and drops a shorter rest: 250 bytes at 100 a frame give
    // two frames.
    for (std::size_t at = 0; at + frameBytes <= result.output.size(); at += frameBytes)
        frames.emplace_back(result.output.begin() + static_cast<std::ptrdiff_t>(at),
                            result.output.begin() + static_cast<std::ptrdiff_t>(at + frameBytes));
    return frames;
}

std::vector<std::int16_t> ffmpegSound(const std::string& path, const std::string& filter) {
    const auto result =
        runProcess({STILLPICK_FFMPEG, "-nostdin", "-v", "error", "-i", path, "-map", "0:a:0", "-af",
                    filter, "-ar", "44100", "-ac", "2", "-f", "s16le", "-"});
    std::vector<std::int16_t> samples;
    if (result.exitCode != 0)
        return samples;
    // Whole samples only, so an odd last byte is left out: 7 bytes give 3 samples.
    samples.resize(result.output.size() / sizeof(std::int16_t));
    std::memcpy(samples.data(), result.output.data(), samples.size() * sizeof(std::int16_t));
    return samples;
}

std::vector<long long> ffprobeNumbers(const std::string& path, const std::string& entries) {
    const auto result = runProcess({STILLPICK_FFPROBE, "-v", "error", "-select_streams", "v:0",
                                    "-show_entries", entries, "-of", "csv=p=0", path});
    // One line each, the first with a comma after it; blank lines between some.
    std::vector<long long> numbers;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        // Lines that do not start with a digit, such as "N/A", are skipped. The conversion stops
        // at the first character that is no digit, so "4096," gives 4096.
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line.front())))
            numbers.push_back(std::stoll(line));
    }
    return numbers;
}

// Inside the script $0 is the FFmpeg program and $1 the path. As exec replaces the shell, the exit
// code tested below is FFmpeg's own.
std::string ffmpegReadWarnings(const std::string& path) {
    // FFmpeg reports on standard error; the shell only joins it to the captured output, the path
    // reaches FFmpeg as an argument of its own.
    const auto result =
        runProcess({"sh", "-c", "exec \"$0\" -nostdin -v warning -i \"$1\" -f null - 2>&1",
                    STILLPICK_FFMPEG, path});
    if (result.exitCode != 0)
        return "ffmpeg failed: " + result.output;
    return result.output;
}

} // namespace testsupport
