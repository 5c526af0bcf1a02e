// The progress bar of tintbrook-run's image step, on standard error when
// that is a terminal. It shows only once the step has taken longer than a
// delay (about a second), so that quick jobs print nothing; a thread of its
// own redraws it a few times a second from a counter that the workers
// advance, and it clears its line when the step ends.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

/// Returns one frame of the bar for `done` of `total` files, without line
/// end: "[#####...............]  5/20 images".
std::string ProgressFrame(std::uint64_t done, std::uint64_t total);

/// A bar drawn on `out` while it lives.
class CProgressBar {
public:
    /// Starts drawing `done` of `total` on `out` once `delay` has passed.
    CProgressBar(std::ostream& out, const std::atomic<std::uint64_t>& done, std::uint64_t total,
                 std::chrono::milliseconds delay);
    ~CProgressBar();
    CProgressBar(const CProgressBar&) = delete;
    CProgressBar& operator=(const CProgressBar&) = delete;

    /// Stops the drawing. When the delay has passed, the last frame shows
    /// the count reached before the line is cleared, so a step that took
    /// longer than the delay always shows a bar. Stopping twice does nothing.
    void Stop();

private:
    void Draw();
    bool DelayPassed() const;

    std::ostream& m_out;
    const std::atomic<std::uint64_t>& m_done;
    std::uint64_t m_total;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::milliseconds m_delay;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_shown = false;
    std::size_t m_frameSize = 0;
    std::thread m_thread;
};
