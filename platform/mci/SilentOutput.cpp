// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/AudioOutput.h"

#include <atomic>

namespace mci {

namespace {

// Keeps time without playing: `start` stores the steady clock's reading and `position` returns
// what has elapsed since, still growing after `stop`.
class SilentOutput final : public AudioOutput {
public:
    // The source is destroyed unread when the call ends.
    void start(std::unique_ptr<AudioSource>, std::stop_token) override {
        m_start.store(Clock::now().time_since_epoch().count(), std::memory_order_release);
    }
    Micros position() const override {
        const Clock::time_point start{Clock::duration{m_start.load(std::memory_order_acquire)}};
        return std::chrono::duration_cast<Micros>(Clock::now() - start);
    }
    void stop() override {}
    void finish(std::stop_token) override {}

private:
    using Clock = std::chrono::steady_clock;
    // Set at construction too, so `position` before any `start` counts from then, not the clock's
    // epoch.
    std::atomic<Clock::rep> m_start{Clock::now().time_since_epoch().count()};
};

} // namespace

std::unique_ptr<AudioOutput> makeSilentOutput() {
    return std::make_unique<SilentOutput>();
}

} // namespace mci
