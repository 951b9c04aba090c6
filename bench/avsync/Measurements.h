// SPDX-License-Identifier: GPL-3.0-or-later
// The measurements of a run: each play recorded and analysed as it happens (a line each on
// standard output), kept by the table row it belongs to, and the table printed at the end: one
// row per case, the program beside mpv.
#pragma once

#include "bench/BenchMedia.h"
#include "bench/avsync/PlayAnalysis.h"
#include "bench/avsync/Player.h"
#include "bench/avsync/Recording.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace avsync {

struct Setup {
    std::string ffmpeg;
    std::string pulseServer;
    std::string sink;
    std::string helperCpus; // the recorder's
    std::string recordings; // folder for the recordings
    bool keep = false;      // keep them after the analysis
};

// What a row's cells show of its plays.
enum Show : unsigned {
    ShowSync = 1,   // A/V offset of the flashes' beeps
    ShowStart = 2,  // first picture and first sound after the click
    ShowFrames = 4, // frames missing and held
    ShowCpu = 8,    // CPU per second of movie
    ShowLevel = 16, // beeps heard and their level
    ShowLast = 32,  // the To picture against the pace of the first
};

class Measurements {
public:
    explicit Measurements(Setup setup);

    void setMovie(const bench::Movie& movie) { m_movie = movie; }
    void setDisplay(const std::string& display) { m_display = display; }

    // Plays `range` once.
    void play(Player& player, const std::string& row, const Range& range, unsigned show);
    // Loops `range` for `passes` passes and stops.
    void loop(Player& player, const std::string& row, const Range& range, int passes);
    // Plays `range` `count` times in a row, one recording for all.
    void series(Player& player, const std::string& row, const Range& range, int count);
    // Starts playing `range` and closes the window after two seconds.
    void close(Player& player, const std::string& row, const Range& range);
    // The A/V offsets of the movie's first seconds as FFmpeg decodes the file, timed on the
    // movie's own clock: what a player that follows the file to the sample and the frame shows.
    void movieItself(const std::string& row, const std::string& path);

    void printTable() const;

private:
    struct Played {
        PlayFigures figures;
        double cpuMsPerSecond = 0;
    };
    struct Plays {
        int count = 1;
        double seconds = 0; // from each click to the next, or to the end
        bool loop = false;
    };
    struct Row {
        std::string title;
        unsigned show = 0;
        bool looped = false;
        bool series = false;
        std::vector<double> fileOffsetsMs;                // the movie itself, for both players
        std::map<std::string, std::vector<Played>> plays; // by player
        std::map<std::string, std::vector<double>> closeMs;
        std::map<std::string, int> unclosed; // closes that never ended the process
    };
    Row& row(const std::string& title);
    // One recording of `plays` of `range`, analysed, logged and added to the row `title` (its CPU
    // per `movieSeconds` of movie played); null when the recording failed.
    Row* playOnce(Player& player, const std::string& title, const Range& range, const Plays& plays,
                  double movieSeconds);
    // Records `plays` of `range` (a loop is stopped at the end); the clicks' times and the
    // player's CPU time meanwhile. Empty when the recording failed.
    std::optional<Recording> record(Player& player, const std::string& title, const Range& range,
                                    const Plays& plays, std::vector<double>& clicks,
                                    double& cpuSeconds);
    std::string cell(const Row& row, const std::string& player) const;

    Setup m_setup;
    bench::Movie m_movie;
    std::string m_display;
    std::vector<Row> m_rows;
    int m_recordings = 0;
};

} // namespace avsync
