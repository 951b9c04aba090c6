// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/avsync/AvMovies.h"

#include "bench/avsync/Pattern.h"

namespace avsync {

namespace {

// Writes a number for a filter expression without trailing zeros. to_string gives six decimals, so
// 0.250000 becomes "0.25", and 440.000000 becomes "440." and then "440". The dot stops the
// trimming, so the zeros of whole numbers survive.
std::string number(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text;
}

// Without `enable` the box is black and on every frame; with it the box is white and drawn just on
// the frames where the expression is not zero. The quotes keep the commas inside the expression
// from ending the filter.
std::string box(int x, int y, int w, int h, const std::string& enable = {}) {
    std::string filter = "drawbox=x=" + std::to_string(x) + ":y=" + std::to_string(y) +
                         ":w=" + std::to_string(w) + ":h=" + std::to_string(h);
    filter += ":color=" + std::string(enable.empty() ? "black" : "white") + ":t=fill";
    if (!enable.empty())
        filter += ":enable='" + enable + "'";
    return filter;
}

// The picture's filter graph: the darkened test picture, the flash, the number band.
std::string pictureGraph(int width, int height, int fps, int seconds) {
    const int cx = patternX;
    const int cy = patternY;
    // lutyuv squeezes luma to a fifth of its range above black (235 becomes about 60) and chroma
    // to a third around 128, so the full white of the flash and the code blocks stands out from
    // any test picture.
    std::string graph =
        "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) +
        ":rate=" + std::to_string(fps) + ":duration=" + std::to_string(seconds) +
        ",format=yuv420p,lutyuv=y=16+(val-16)/5:u=128+(val-128)/3:v=128+(val-128)/3";
    // Frames whose number is a multiple of `fps` are white all over: at 25 fps these are 0, 25, 50
    // and so on, one frame at the start of each second.
    graph += ",drawbox=x=0:y=0:w=iw:h=ih:color=white:t=fill:enable='eq(mod(n," +
             std::to_string(fps) + "),0)'";
    const int left = cx + codeLeft;
    const int top = cy + codeTop;
    // A black ground reaching 4 pixels beyond the two rows of blocks on each side. It comes after
    // the flash in the chain, so the number stays readable on white frames as well.
    graph += "," + box(left - 4, top - 4, codeBits * codeBlock + 8, 2 * codeBlock + 8);
    // The lowest bit is leftmost. Each bit lights one of its two blocks, the upper for 1 and the
    // lower for 0: frame 5 (binary 101) has bits 0 and 2 lit above and the others below.
    for (int bit = 0; bit < codeBits; ++bit) {
        const std::string set = "mod(floor(n/" + std::to_string(1 << bit) + "),2)";
        const int x = left + bit * codeBlock;
        graph += "," + box(x, top, codeBlock, codeBlock, set);
        graph += "," + box(x, top + codeBlock, codeBlock, codeBlock, "1-" + set);
    }
    return graph;
}

// A steady tone with a louder or softer beep added for the first beepSeconds of each second, so a
// beep begins at the same time as each flash. A stereo layout uses the one expression for both
// channels.
std::string soundGraph(const SoundFormat& sound, int seconds) {
    return "aevalsrc=exprs='" + number(toneAmplitude) + "*sin(2*PI*" + number(toneFrequency) +
           "*t)+if(lt(mod(t,1)," + number(beepSeconds) + ")," + number(beepAmplitude) +
           "*sin(2*PI*" + number(beepFrequency) + "*t),0)':s=" + std::to_string(sound.rate) +
           ":c=" + (sound.channels == 1 ? "mono" : "stereo") + ":d=" + std::to_string(seconds);
}

} // namespace

bench::Movie patternMovie(const std::string& name, const std::string& description, int width,
                          int height, int fps, int seconds,
                          const std::vector<std::string>& videoCodec, const SoundFormat& sound) {
    // Both inputs come first, because FFmpeg applies options to the next file named: the codec
    // options after them belong to the output.
    std::vector<std::string> args = {"-f", "lavfi", "-i", pictureGraph(width, height, fps, seconds),
                                     "-f", "lavfi", "-i", soundGraph(sound, seconds)};
    args.insert(args.end(), videoCodec.begin(), videoCodec.end());
    args.insert(args.end(), {"-c:a", sound.codec});
    if (sound.codec == "libmp3lame")
        args.insert(args.end(), {"-b:a", "128k"});
    args.insert(args.end(), {"-threads", "4"});
    return {name, description, std::move(args), seconds * fps, static_cast<double>(fps)};
}

std::vector<std::string> movieCaptureArgs(const std::string& movie, int rate,
                                          const std::string& pictureFilter,
                                          const std::string& soundFilter, const std::string& out) {
    // crop takes width, height, x and y. This corner puts the movie's point (patternX, patternY)
    // at (captureMiddleX, captureMiddleY) of the recorded area.
    const std::string cut =
        "crop=" + std::to_string(captureWidth) + ":" + std::to_string(captureHeight) + ":" +
        std::to_string(patternX - captureMiddleX) + ":" + std::to_string(patternY - captureMiddleY);
    // The caller's filter runs on the whole picture, before the cut. Its comma is added only with
    // a filter, since the graph must not start with an empty one.
    const std::string picture = (pictureFilter.empty() ? "" : pictureFilter + ",") + cut +
                                ",fps=" + std::to_string(rate) + ",format=gray";
    std::vector<std::string> args = {"-nostdin", "-v", "error", "-y", "-i", movie, "-vf", picture};
    if (!soundFilter.empty())
        args.insert(args.end(), {"-af", soundFilter});
    // FFV1 and PCM are lossless, so storing the recording does not alter the picture or sound
    // after the filters.
    args.insert(args.end(), {"-c:v", "ffv1", "-c:a", "pcm_s16le", "-ar", "48000", "-ac", "2", "-f",
                             "nut", out});
    return args;
}

std::vector<std::string> mjpeg() {
    return {"-c:v", "mjpeg", "-q:v", "3", "-pix_fmt", "yuvj420p"};
}

std::vector<std::string> h264(int gop) {
    const std::string keyint = std::to_string(gop);
    return {"-c:v",         "libx264",
            "-preset",      "veryfast",
            "-crf",         "23",
            "-bf",          "3",
            "-x264-params", "keyint=" + keyint + ":min-keyint=" + keyint + ":scenecut=0",
            "-pix_fmt",     "yuv420p"};
}

} // namespace avsync
