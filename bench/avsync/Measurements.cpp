// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/avsync/Measurements.h"

#include "bench/Spawn.h"
#include "bench/avsync/AvMovies.h"
#include "bench/avsync/Recorder.h"
#include "bench/avsync/Recording.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <thread>

namespace avsync {

namespace {

// Runs each case through a player and keeps what the analysis finds. record() captures the plays
// into one file and reads it back; playOnce() and series() hand that recording to analysePlay()
// with one time window per click, log it and file the figures in the row with that title, under
// the player's name. movieItself() takes the same path with the file decoded by FFmpeg instead of
// a screen, while close() just times an exit. printTable() turns the rows into text through
// cell(), so it has to run after the measurements; rows stand in the order in which their titles
// were first used.
void sleepUntil(double realTime) {
    const double left = realTime - realTimeNow();
    if (left > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(left));
}

// Text beyond 63 characters would be cut off. With `sign` a positive value gets its plus: 3.2 at
// no decimals gives "+3".
std::string number(double value, int decimals, bool sign) {
    char text[64];
    std::snprintf(text, sizeof text, sign ? "%+.*f" : "%.*f", decimals, value);
    return text;
}

// "12", "12–40", or "+3 to +18" for signed figures.
std::string span(std::vector<double> values, int decimals = 0, bool sign = false) {
    if (values.empty())
        return "none";
    // The list came by value, so sorting it leaves the caller's order alone.
    std::sort(values.begin(), values.end());
    const std::string low = number(values.front(), decimals, sign);
    const std::string high = number(values.back(), decimals, sign);
    // Compared after rounding: 12.1 and 12.4 at no decimals give "12", not "12–12".
    if (low == high)
        return low;
    // With signs, words keep the dash from running into a minus, as in "-5 to +18".
    return low + (sign ? " to " : "–") + high;
}

// An empty list would divide zero by zero and give no number, so callers check for values first.
double mean(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// Gives the value farthest from zero with its sign: of -40, 10 and 25 it is -40. The list must not
// be empty, as the iterator is dereferenced unchecked.
double worstOf(const std::vector<double>& values) {
    return *std::max_element(values.begin(), values.end(),
                             [](double a, double b) { return std::abs(a) < std::abs(b); });
}

// The value `share` of the way up the sorted values (0.5: the median).
double quantile(std::vector<double> values, double share) {
    // The index is rounded to the nearest whole one, without averaging: of 4 values the median is
    // at 0.5 * 3 + 0.5 = 2, the upper of the two middle ones. An empty list would wrap size() - 1
    // around, so callers must keep it out.
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5)];
}

double median(const std::vector<double>& values) {
    return quantile(values, 0.5);
}

std::string optionalMs(const std::optional<double>& value) {
    return value ? number(*value, 0, false) + " ms" : "none";
}

// One line per play, everything the analysis found.
void logPlay(const std::string& player, const std::string& row, const Range& range,
             const PlayFigures& f, double cpuMsPerSecond) {
    std::string seams;
    for (const Seam& s : f.seams)
        seams += (seams.empty() ? ", seams " : ", ") + std::to_string(s.lastFrame) + "->" +
                 std::to_string(s.firstFrame) + " (held " + number(s.heldMs, 0, false) +
                 " ms, silent " + number(s.silenceMs, 0, false) + " ms)";
    std::string offsets;
    for (const double offset : f.offsetsMs)
        offsets += (offsets.empty() ? " [" : " ") + number(offset, 0, true);
    if (!offsets.empty())
        offsets += "]";
    std::string missing;
    for (const int frame : f.missingFrames)
        missing += (missing.empty() ? " (" : " ") + std::to_string(frame);
    // framesMissing counts on after the list has stopped at 20 entries, so 35 missed frames print
    // 20 numbers and then the dots.
    if (!missing.empty())
        missing += f.framesMissing > static_cast<int>(f.missingFrames.size()) ? " ...)" : ")";
    // The c_str() pointers into temporary strings stay valid here because temporaries live until
    // the whole printf call is over.
    std::printf(
        "  %-9s %s [%d..%d]: first picture %s, first sound %s, A/V %s%s ms over %zu of %d "
        "flashes (%d beeps, level %s dBFS), %d frames shown, %d missing%s, %d held "
        "(worst %.0f ms after frame %d), To late %s%s, longest silence %s ms, CPU %.0f "
        "ms/s, capture gap %.0f ms\n",
        player.c_str(), row.c_str(), range.from, range.to, optionalMs(f.firstPictureMs).c_str(),
        optionalMs(f.firstSoundMs).c_str(),
        f.offsetsMs.empty() ? "none"
                            : (number(mean(f.offsetsMs), 1, true) + " (worst " +
                               number(worstOf(f.offsetsMs), 0, true) + ")")
                                  .c_str(),
        offsets.c_str(), f.offsetsMs.size(), f.flashes, f.beeps,
        f.beepLevelDb ? number(*f.beepLevelDb, 1, false).c_str() : "none", f.framesShown,
        f.framesMissing, missing.c_str(), f.framesHeld, f.worstHoldMs, f.worstHoldFrame,
        optionalMs(f.lastPictureLateMs).c_str(), seams.c_str(),
        f.silencesMs.empty()
            ? "0"
            : number(*std::max_element(f.silencesMs.begin(), f.silencesMs.end()), 0, false).c_str(),
        cpuMsPerSecond, f.longestCaptureGapMs);
    // Output to a pipe or file is buffered in blocks; flushing shows the line while the run goes
    // on and keeps it ahead of later messages on standard error.
    std::fflush(stdout);
}

// A play that started badly: no picture or sound, sound and picture apart at the start, the
// first flash off, a picture held or frames passed over.
bool glitched(const PlayFigures& f) {
    // The order of the tests matters: the optionals are checked before they are dereferenced, and
    // the offsets before front(). First picture at 80 ms and first sound at 190 ms count as a
    // glitch, being 110 ms apart; a first offset of 50 ms, a hold of 100 ms or two missing frames
    // still pass.
    return !f.firstPictureMs || !f.firstSoundMs ||
           std::abs(*f.firstSoundMs - *f.firstPictureMs) > 100 || f.offsetsMs.empty() ||
           std::abs(f.offsetsMs.front()) > 50 || f.worstHoldMs > 100 || f.framesMissing > 2;
}

} // namespace

// The movie and the display come later through setMovie() and setDisplay(), which must be called
// before measuring: the file names, the frame rate and the recorder depend on them.
Measurements::Measurements(Setup setup)
    : m_setup(std::move(setup)) {}

// Titles are compared exactly, which is how the plays of both players meet in one row. The
// reference points into m_rows and holds until another row is added, since growing the vector can
// move its elements.
Measurements::Row& Measurements::row(const std::string& title) {
    for (Row& r : m_rows)
        if (r.title == title)
            return r;
    Row added;
    added.title = title;
    m_rows.push_back(std::move(added));
    return m_rows.back();
}

std::optional<Recording> Measurements::record(Player& player, const std::string& title,
                                              const Range& range, const Plays& plays,
                                              std::vector<double>& clicks, double& cpuSeconds) {
    // The player is prepared before the recorder starts, so that this work is neither recorded nor
    // counted in the CPU time.
    player.prepare(range);
    // The counter rises for failed recordings too and is shared with movieItself(), so two
    // captures of one run do not get the same name.
    const std::string path = m_setup.recordings + "/" + std::to_string(m_recordings++) + "_" +
                             player.name() + "_" + m_movie.name + ".nut";
    {
        // The inner block ends the recorder's life before the file is read back.
        Recorder recorder(m_setup.ffmpeg, m_display, player.captureArea(), m_setup.pulseServer,
                          m_setup.sink, path, m_setup.helperCpus);
        // cpuSeconds() is a running total, so the difference covers the plays and the waits
        // between them.
        const double cpuBefore = player.cpuSeconds();
        for (int i = 0; i < plays.count; ++i) {
            // The wait counts from the click that play() returned, not from the moment it
            // returned, so time spent inside play() does not stretch the spacing. After the last
            // click the same wait keeps the recorder running to the end of that play's window.
            clicks.push_back(player.play(range, plays.loop));
            sleepUntil(clicks.back() + plays.seconds);
        }
        cpuSeconds = player.cpuSeconds() - cpuBefore;
        // A loop does not end by itself. It is stopped after the CPU reading, so that the stop and
        // its pause are not counted.
        if (plays.loop)
            player.stop();
        if (!recorder.finish()) {
            std::fprintf(stderr, "the recorder failed: %s left out\n", title.c_str());
            return std::nullopt;
        }
    }
    std::string why;
    auto recording = readRecording(path, why);
    // The file goes even if it could not be read. With an error code passed in, a failed removal
    // does not throw.
    if (!m_setup.keep) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    if (!recording)
        std::fprintf(stderr, "%s: %s left out\n", why.c_str(), title.c_str());
    return recording;
}

void Measurements::play(Player& player, const std::string& title, const Range& range,
                        unsigned show) {
    // Both ends of the range are played: frames 0 to 59 at 30 fps make 60 / 30 = 2 s. The
    // recording's window is 1.5 s longer to leave room for a late start, but the CPU time is
    // shared out over the 2 s of movie.
    const double seconds = (range.to - range.from + 1) / m_movie.fps;
    // The flags belong to the row, so the latest play under a title sets them for both players.
    if (Row* r = playOnce(player, title, range, {1, seconds + 1.5, false}, seconds))
        r->show = show;
}

void Measurements::loop(Player& player, const std::string& title, const Range& range, int passes) {
    // Three passes of 60 frames at 30 fps give 3 * 60 / 30 + 1 = 7 s. The loop is still playing in
    // the added second, so here the CPU time is divided by all 7 s.
    const double seconds = passes * (range.to - range.from + 1) / m_movie.fps + 1.0;
    if (Row* r = playOnce(player, title, range, {1, seconds, true}, seconds))
        r->looped = true;
}

Measurements::Row* Measurements::playOnce(Player& player, const std::string& title,
                                          const Range& range, const Plays& plays,
                                          double movieSeconds) {
    std::vector<double> clicks;
    double cpu = 0;
    const auto recording = record(player, title, range, plays, clicks, cpu);
    if (!recording)
        return nullptr;
    // Both callers ask for one play, so there is a clicks[0] whenever record() succeeds.
    const PlayFigures figures = analysePlay(
        *recording, {clicks[0], clicks[0] + plays.seconds, range.from, range.to, m_movie.fps});
    // Half a second of CPU over 2 s of movie is 250 ms per second; above 1000, more than one CPU
    // was busy on average.
    const double cpuPerSecond = cpu * 1000 / movieSeconds;
    logPlay(player.name(), title, range, figures, cpuPerSecond);
    Row& r = row(title);
    r.plays[player.name()].push_back({figures, cpuPerSecond});
    // The callers set their flags through this pointer at once; it does not outlast the next added
    // row.
    return &r;
}

void Measurements::series(Player& player, const std::string& title, const Range& range, int count) {
    const double seconds = (range.to - range.from + 1) / m_movie.fps;
    std::vector<double> clicks;
    double cpu = 0;
    const auto recording = record(player, title, range, {count, seconds + 1.0, false}, clicks, cpu);
    if (!recording)
        return;
    // With the count in the title, a series is kept apart from single plays of the same case.
    Row& r = row(title + ", " + std::to_string(count) + " in a row");
    r.series = true;
    int glitches = 0;
    for (const double click : clicks) {
        // Each window closes 0.1 s before the next click is due, which keeps the next play out of
        // it: for 2 s of movie the clicks are at least 3 s apart and the window is 2.9 s.
        const PlayFigures figures = analysePlay(
            *recording, {click, click + seconds + 0.9, range.from, range.to, m_movie.fps});
        if (glitched(figures)) {
            ++glitches;
            logPlay(player.name(), "glitch in " + title, range, figures, 0);
        }
        // The CPU time was taken over the whole series and cannot be split by play, so 0 is
        // stored; cell() shows no CPU figure for a series.
        r.plays[player.name()].push_back({figures, 0});
    }
    std::printf("  %-9s %s [%d..%d]: %d of %d plays glitched\n", player.name().c_str(),
                title.c_str(), range.from, range.to, glitches, count);
}

void Measurements::close(Player& player, const std::string& title, const Range& range) {
    Row& r = row(title);
    player.prepare(range);
    player.play(range, false);
    // Gives the play time to get going. A range shorter than this would be over before the window
    // is closed.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto ms = player.closeWindow();
    // A close without a time is counted instead, and cell() reports that count beside the measured
    // times.
    if (ms)
        r.closeMs[player.name()].push_back(*ms);
    else
        ++r.unclosed[player.name()];
    std::printf("  %-9s %s: %s\n", player.name().c_str(), title.c_str(),
                ms ? (number(*ms, 0, false) + " ms until the process ended").c_str()
                   : "the process did not end within 10 s");
}

void Measurements::movieItself(const std::string& title, const std::string& path) {
    const std::string capture = m_setup.recordings + "/" + std::to_string(m_recordings++) +
                                "_file_" + m_movie.name + ".nut";
    // A thousand captures a second time every flash to half a millisecond.
    constexpr double seconds = 8;
    std::vector<std::string> argv = {m_setup.ffmpeg};
    const auto args = movieCaptureArgs(path, 1000, "trim=end=" + number(seconds, 0, false),
                                       "atrim=end=" + number(seconds, 0, false), capture);
    argv.insert(argv.end(), args.begin(), args.end());
    // Stays as the reason if FFmpeg exits with an error; otherwise readRecording() gets the string
    // to fill.
    std::string why = "FFmpeg could not decode the movie";
    std::optional<Recording> recording;
    if (bench::runTimed(argv).exitCode == 0)
        recording = readRecording(capture, why);
    std::error_code ignored;
    std::filesystem::remove(capture, ignored);
    if (!recording) {
        std::fprintf(stderr, "%s: %s left out\n", why.c_str(), title.c_str());
        return;
    }
    // Eight seconds at 30 fps hold 240 frames, the last being 239. A part of a frame is dropped:
    // at 29.97 fps, 239.76 gives 238.
    const int last = static_cast<int>(seconds * m_movie.fps) - 1;
    // There is no click here, so the start of the capture, time 0, takes its place.
    const PlayFigures f = analysePlay(*recording, {0, seconds, 0, last, m_movie.fps});
    logPlay("file", title, {0, last}, f, 0);
    Row& r = row(title);
    // A second call with the same title replaces these offsets, whereas plays add up.
    r.fileOffsetsMs = f.offsetsMs;
}

std::string Measurements::cell(const Row& r, const std::string& player) const {
    // What a row holds decides its text: closes come first, then the movie itself, then plays.
    // Once this player has a close in the row, nothing else of it is shown.
    if (r.closeMs.count(player) || r.unclosed.count(player)) {
        std::string text =
            "the process ends " +
            span(r.closeMs.count(player) ? r.closeMs.at(player) : std::vector<double>{}) +
            " ms later";
        if (r.unclosed.count(player))
            text += "; " + std::to_string(r.unclosed.at(player)) + " times not within 10 s";
        return text;
    }
    // These offsets belong to no player, so both columns get the same text.
    if (!r.fileOffsetsMs.empty())
        return "A/V median " + number(median(r.fileOffsetsMs), 0, true) + " ms (" +
               span(r.fileOffsetsMs, 0, true) + ", " + std::to_string(r.fileOffsetsMs.size()) +
               " flashes)";
    if (!r.plays.count(player))
        return "not measured";
    const std::vector<Played>& plays = r.plays.at(player);
    // A play adds at most one value to a list, apart from the seam lists, which get one per seam.
    // Figures a play lacks are left out, so the lists can differ in length and their positions do
    // not correspond.
    std::vector<double> means, worsts, firstPictures, firstSounds, missing, held, holds, cpu,
        levels, lates, seamHeld, seamSilence;
    int events = 0;
    int flashes = 0;
    int beeps = 0;
    for (const Played& p : plays) {
        const PlayFigures& f = p.figures;
        // A play without a matched beep has no mean; mean() and worstOf() must not see its empty
        // list.
        if (!f.offsetsMs.empty()) {
            means.push_back(mean(f.offsetsMs));
            worsts.push_back(worstOf(f.offsetsMs));
        }
        events += static_cast<int>(f.offsetsMs.size());
        flashes += f.flashes;
        beeps += f.beeps;
        if (f.firstPictureMs)
            firstPictures.push_back(*f.firstPictureMs);
        if (f.firstSoundMs)
            firstSounds.push_back(*f.firstSoundMs);
        missing.push_back(f.framesMissing);
        held.push_back(f.framesHeld);
        // Plays without a held frame stay out, or they would pull the low end of the span to 0.
        if (f.framesHeld > 0)
            holds.push_back(f.worstHoldMs);
        cpu.push_back(p.cpuMsPerSecond);
        if (f.beepLevelDb)
            levels.push_back(*f.beepLevelDb);
        if (f.lastPictureLateMs)
            lates.push_back(*f.lastPictureLateMs);
        for (const Seam& s : f.seams) {
            seamHeld.push_back(s.heldMs);
            seamSilence.push_back(s.silenceMs);
        }
    }
    std::vector<std::string> parts;
    if (r.series) {
        int glitches = 0;
        // Judged by the same test as in series(), so the table agrees with the lines logged during
        // the run, also when several series share the row.
        for (const Played& p : plays)
            glitches += glitched(p.figures) ? 1 : 0;
        parts.push_back(std::to_string(glitches) + " of " + std::to_string(plays.size()) +
                        " plays glitched");
        if (!firstPictures.empty())
            parts.push_back(
                "first picture " + number(median(firstPictures), 0, false) + " ms (worst " +
                span({*std::max_element(firstPictures.begin(), firstPictures.end())}) + ")");
        if (!firstSounds.empty())
            parts.push_back("first sound " + number(median(firstSounds), 0, false) + " ms (worst " +
                            span({*std::max_element(firstSounds.begin(), firstSounds.end())}) +
                            ")");
        // The quantiles are taken over the plays' means, not over single beeps. With 21 plays the
        // 10 % mark is at index 0.1 * 20 + 0.5, cut to 2: the third lowest.
        if (!means.empty())
            parts.push_back("A/V median " + number(median(means), 0, true) +
                            " ms (10-90 %: " + number(quantile(means, 0.1), 0, true) + " to " +
                            number(quantile(means, 0.9), 0, true) + ", all " +
                            span(means, 0, true) + ")");
    } else if (r.looped) {
        parts.push_back(std::to_string(seamHeld.size()) + " seams: silence " + span(seamSilence) +
                        " ms, last picture held " + span(seamHeld) + " ms");
        if (!firstPictures.empty())
            parts.push_back("first picture " + span(firstPictures) + " ms");
        if (!means.empty())
            parts.push_back("A/V " + span(means, 0, true) + " ms (worst " + span(worsts, 0, true) +
                            ")");
        parts.push_back(span(missing) + " frames missing");
    } else {
        // The flags are bits: 5 is ShowSync and ShowFrames together. The parts keep the order of
        // these tests, and a row without flags gives an empty cell.
        if (r.show & ShowLevel)
            parts.push_back(std::to_string(beeps) + " beeps of " + std::to_string(flashes) +
                            ", level " + span(levels, 1) + " dBFS");
        if ((r.show & ShowSync))
            parts.push_back(means.empty() ? "no beep matched a flash"
                                          : "A/V " + span(means, 0, true) + " ms (worst " +
                                                span(worsts, 0, true) + ", " +
                                                std::to_string(events) + " events)");
        if (r.show & ShowStart)
            parts.push_back("first picture " + span(firstPictures) + " ms, sound " +
                            span(firstSounds) + " ms");
        if (r.show & ShowLast)
            parts.push_back("To picture late " + span(lates) + " ms");
        if (r.show & ShowFrames)
            parts.push_back(span(missing) + " missing, " + span(held) + " held" +
                            (holds.empty() ? "" : " (up to " + span(holds) + " ms)"));
        if (r.show & ShowCpu)
            parts.push_back("CPU " + span(cpu) + " ms per s of movie");
    }
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : "; ") + part;
    return text;
}

void Measurements::printTable() const {
    std::printf("\n| Case | Stillpick | mpv |\n|---|---|---|\n");
    // The plays are looked up by these exact names, so they must equal what the players' name()
    // returns.
    for (const Row& r : m_rows)
        std::printf("| %s | %s | %s |\n", r.title.c_str(), cell(r, "Stillpick").c_str(),
                    cell(r, "mpv").c_str());
    // A mono source's level beside the same sound in stereo.
    const auto levelOf = [&](const std::string& title, const std::string& player) {
        // Collects the level of each play under the title in which a beep was heard.
        std::vector<double> levels;
        for (const Row& r : m_rows)
            if (r.title == title && r.plays.count(player))
                for (const Played& p : r.plays.at(player))
                    if (p.figures.beepLevelDb)
                        levels.push_back(*p.figures.beepLevelDb);
        return levels;
    };
    std::string cells[2];
    const char* players[2] = {"Stillpick", "mpv"};
    for (int i = 0; i < 2; ++i) {
        const auto mono = levelOf("PCM 48 kHz 16-bit mono", players[i]);
        const auto stereo = levelOf("PCM 48 kHz 16-bit stereo", players[i]);
        // The extra row needs both sources from both players; if one is absent, the row is left
        // out.
        if (mono.empty() || stereo.empty())
            return;
        // Levels in decibels are compared by subtracting: mono at -9.0 and stereo at -6.0 give
        // -3.0 dB.
        cells[i] = "beeps " + number(mean(mono) - mean(stereo), 1, true) +
                   " dB against the stereo source (" + span(mono, 1) + " / " + span(stereo, 1) +
                   " dBFS)";
    }
    std::printf("| Mono source | %s | %s |\n", cells[0].c_str(), cells[1].c_str());
}

} // namespace avsync
