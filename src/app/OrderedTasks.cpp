#include "app/OrderedTasks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "base/Console.h"

namespace {

constexpr std::uint64_t kNoFailure = std::numeric_limits<std::uint64_t>::max();

/// The lines one step printed, and the exception that ended it, if any.
struct StepLines {
    std::uint64_t step = 0;
    std::string lines;
    std::exception_ptr error;
};

bool PrintsLater(const StepLines& a, const StepLines& b)
{
    return a.step > b.step;
}

/// The marker of one task on its worker: it cuts the worker's captured text
/// into the task's steps. Steps that print nothing leave no entry.
class CTaskMarker : public CStepMarker {
public:
    CTaskMarker(std::uint64_t firstStep, std::string& captured, std::atomic<std::uint64_t>& failedStep)
        : m_step(firstStep), m_captured(captured), m_failedStep(failedStep)
    {
    }

    bool BeginStep(std::uint64_t step) override
    {
        EndStep();
        m_step = step;
        return step < m_failedStep.load(std::memory_order_relaxed);
    }

    /// Keeps what the current step printed.
    void EndStep()
    {
        if (!m_captured.empty()) {
            m_entries.push_back({m_step, std::move(m_captured), nullptr});
            m_captured.clear();
        }
    }

    /// Ends the current step with `error`, and every later step of every
    /// task with it.
    void Fail(std::exception_ptr error)
    {
        m_entries.push_back({m_step, std::move(m_captured), std::move(error)});
        m_captured.clear();
        std::uint64_t failed = m_failedStep.load();
        while (m_step < failed && !m_failedStep.compare_exchange_weak(failed, m_step)) {
        }
    }

    std::vector<StepLines> TakeEntries() { return std::move(m_entries); }

private:
    std::uint64_t m_step;
    std::string& m_captured;
    std::atomic<std::uint64_t>& m_failedStep;
    std::vector<StepLines> m_entries;
};

/// What the workers share with the printing thread.
class CTaskBoard {
public:
    using Run = std::function<void(std::size_t task, CStepMarker& marker)>;

    CTaskBoard(const std::vector<std::uint64_t>& firstSteps, const Run& run)
        : m_firstSteps(firstSteps), m_run(run), m_done(firstSteps.size(), false), m_entries(firstSteps.size())
    {
    }

    /// Takes and does tasks until none is left, capturing what it prints.
    void Work()
    {
        std::string captured;
        CThreadConsoleCapture capture(captured);
        for (std::size_t task = m_next++; task < m_firstSteps.size(); task = m_next++) {
            CTaskMarker marker(m_firstSteps[task], captured, m_failedStep);
            if (m_firstSteps[task] < m_failedStep.load()) {
                try {
                    m_run(task, marker);
                    marker.EndStep();
                } catch (...) {
                    marker.Fail(std::current_exception());
                }
            }
            captured.clear();
            Publish(task, marker.TakeEntries());
        }
    }

    /// Waits until `task` is done and returns its entries.
    std::vector<StepLines> Await(std::size_t task)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_done[task]; });
        return std::move(m_entries[task]);
    }

private:
    void Publish(std::size_t task, std::vector<StepLines> entries)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_entries[task] = std::move(entries);
            m_done[task] = true;
        }
        m_changed.notify_all();
    }

    const std::vector<std::uint64_t>& m_firstSteps;
    const Run& m_run;
    std::atomic<std::size_t> m_next{0};
    std::atomic<std::uint64_t> m_failedStep{kNoFailure};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<bool> m_done;
    std::vector<std::vector<StepLines>> m_entries;
};

/// Worker threads, joined when it goes, also when an exception passes.
class CWorkerThreads {
public:
    CWorkerThreads() = default;
    ~CWorkerThreads()
    {
        for (std::thread& thread : m_threads) {
            thread.join();
        }
    }
    CWorkerThreads(const CWorkerThreads&) = delete;
    CWorkerThreads& operator=(const CWorkerThreads&) = delete;

    /// Starts up to `count` threads running `work`; returns how many
    /// started (the system may refuse some).
    std::size_t Start(unsigned count, CTaskBoard& board)
    {
        try {
            while (m_threads.size() < count) {
                m_threads.emplace_back([&board] { board.Work(); });
            }
        } catch (const std::system_error&) {
        }
        return m_threads.size();
    }

private:
    std::vector<std::thread> m_threads;
};

}  // namespace

void RunTasksInStepOrder(const std::vector<std::uint64_t>& firstSteps, unsigned workers,
                         const std::function<void(std::size_t task, CStepMarker& marker)>& run)
{
    CTaskBoard board(firstSteps, run);
    CWorkerThreads threads;
    if (threads.Start(workers, board) == 0) {
        board.Work();
    }
    // Lines wait in `pending` until no unfinished task can hold an earlier
    // step: tasks start in step order, so that is once every task before
    // the next task's first step is done.
    std::vector<StepLines> pending;
    for (std::size_t task = 0; task < firstSteps.size(); ++task) {
        for (StepLines& entry : board.Await(task)) {
            pending.push_back(std::move(entry));
            std::push_heap(pending.begin(), pending.end(), PrintsLater);
        }
        const std::uint64_t limit = task + 1 < firstSteps.size() ? firstSteps[task + 1] : kNoFailure;
        while (!pending.empty() && (pending.front().step < limit || task + 1 == firstSteps.size())) {
            std::pop_heap(pending.begin(), pending.end(), PrintsLater);
            StepLines entry = std::move(pending.back());
            pending.pop_back();
            PrintCaptured(entry.lines);
            if (entry.error) {
                std::rethrow_exception(entry.error);
            }
        }
    }
}
