/*
 * Draws the bar from a thread that the constructor starts and Stop ends. Until the join, the mutex
 * guards the stop flag and the drawing state, and the thread gives it up only while it waits.
 * After the join, Stop draws and clears without the lock, since the thread is gone.
 */
#include "run/ProgressBar.h"

#include <algorithm>

namespace {

constexpr std::size_t kBarWidth = 30;
constexpr std::chrono::milliseconds kRedrawEvery(200);

}  // namespace

std::string ProgressFrame(std::uint64_t done, std::uint64_t total)
{
    // Capped at the total, so the count of dots cannot wrap below zero: 5 of 20 fills 5 * 30 / 20
    // = 7 cells.
    const std::uint64_t filled = total == 0 ? kBarWidth : std::min<std::uint64_t>(done, total) * kBarWidth / total;
    return "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "]  " + std::to_string(done) +
           "/" + std::to_string(total) + " images";
}

CProgressBar::CProgressBar(std::ostream& out, const std::atomic<std::uint64_t>& done, std::uint64_t total,
                           std::chrono::milliseconds delay)
    : m_out(out), m_done(done), m_total(total), m_start(std::chrono::steady_clock::now()), m_delay(delay)
{
    m_thread = std::thread([this] {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stopping) {
            if (DelayPassed()) {
                Draw();
            }
            m_wake.wait_for(lock, kRedrawEvery);
        }
    });
}

CProgressBar::~CProgressBar()
{
    Stop();
}

void CProgressBar::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping) {
            return;
        }
        m_stopping = true;
    }
    // Ends the thread's wait now rather than after up to 200 ms.
    m_wake.notify_all();
    m_thread.join();
    if (DelayPassed()) {
        Draw();
    }
    if (m_shown) {
        m_out << '\r' << std::string(m_frameSize, ' ') << '\r' << std::flush;
    }
}

void CProgressBar::Draw()
{
    const std::string frame = ProgressFrame(m_done.load(std::memory_order_relaxed), m_total);
    m_out << '\r' << frame << std::flush;
    // Keeps the longest frame, so that the blanks in Stop cover it.
    m_frameSize = std::max(m_frameSize, frame.size());
    m_shown = true;
}

bool CProgressBar::DelayPassed() const
{
    return std::chrono::steady_clock::now() - m_start >= m_delay;
}
