// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/avsync/StillpickPlayer.h"

#include "bench/avsync/Pattern.h"
#include "bench/avsync/Recorder.h"
#include "tests/e2e/MovieProgram.h"
#include "tests/e2e/ProgramUnderTest.h"

#include <thread>

using namespace std::chrono_literals;

namespace avsync {

namespace {

constexpr QPoint loopButton(3 + 24, e2e::buttonRowMiddle);
constexpr QPoint stopButton(3 + 96 + 24, e2e::buttonRowMiddle);

} // namespace

StillpickPlayer::StillpickPlayer(const std::string& movie, int frames, const std::string& cpus,
                                 const std::string& pulseServer)
    : m_cpus(cpus)
    , m_frames(frames) {
    m_arguments = {movie};
    m_environment = {{"PULSE_SERVER", pulseServer}};
    SetUp();
    // The movie opens once the window shows.
    std::this_thread::sleep_for(1500ms);
}

std::vector<std::string> StillpickPlayer::programCommand() const {
    std::vector<std::string> command{"taskset", "-c", m_cpus, e2e::programUnderTest()};
    command.insert(command.end(), m_arguments.begin(), m_arguments.end());
    return command;
}

QRect StillpickPlayer::captureArea() {
    // The panel's middle, (209, 98) below the 56-pixel top strip.
    const QPoint middle = onScreen(QPoint(e2e::displayPanel.width() / 2, 56 + 98));
    return {middle.x() - captureMiddleX, middle.y() - captureMiddleY, captureWidth, captureHeight};
}

void StillpickPlayer::typeInto(const QPoint& editText, const std::string& text) {
    clickOn(editText);
    m_x.type({"Control_L", "a"});
    m_x.typeText(text);
}

void StillpickPlayer::prepare(const Range& range) {
    typeInto(e2e::fromEditText, std::to_string(range.from));
    typeInto(e2e::toEditText, std::to_string(range.to));
    // A still picture other than the range's first, so that the play's first picture shows as
    // a change: the frame after the range, or its last when the range ends the movie.
    const int still = range.to + 1 < m_frames ? range.to + 1 : range.to;
    if (still != range.from)
        typeInto(e2e::frameEditText, std::to_string(still));
    std::this_thread::sleep_for(500ms);
}

double StillpickPlayer::play(const Range&, bool loop) {
    m_x.movePointer(onScreen(loop ? loopButton : e2e::playButton));
    const double click = realTimeNow();
    m_x.click();
    return click;
}

void StillpickPlayer::stop() {
    clickOn(stopButton);
    std::this_thread::sleep_for(300ms);
}

double StillpickPlayer::cpuSeconds() {
    return processCpuSeconds(m_program->pid());
}

std::optional<double> StillpickPlayer::closeWindow() {
    const double asked = realTimeNow();
    m_x.requestClose(m_window);
    if (!m_program->waitForExit(10s) && m_program->running())
        return std::nullopt;
    return (realTimeNow() - asked) * 1000;
}

} // namespace avsync
