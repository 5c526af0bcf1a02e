// Runs numbered steps on worker threads and prints their console lines in
// step order, as if one thread had done every step in turn. The steps are
// grouped into tasks; a worker takes a task and does its steps in order,
// and each step's lines are collected apart (CThreadConsoleCapture) and
// printed by the calling thread once every earlier step is done. The image
// step (CRemapOutput::ApplyTables) uses it for its image/table pairs.
//
// An exception thrown in a step (an allocation failure, say) is never lost:
// the lines of every earlier step and the step's own lines up to the throw
// are printed, no worker starts a later step, and the exception is thrown
// again on the calling thread once the workers have stopped.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

/// Where a task's worker says which step it is on.
class CStepMarker {
public:
    virtual ~CStepMarker() = default;
    /// Starts `step`: what the worker prints from now on belongs to it.
    /// Returns false, and the task must end, when an earlier step failed.
    virtual bool BeginStep(std::uint64_t step) = 0;
};

/// Runs task t by calling `run(t, marker)` on one of `workers` threads
/// (workers >= 2), for every t below firstSteps.size(), and prints the
/// lines in step order. Returns when every task is done; rethrows the
/// exception of the earliest failed step.
/// REQUIRES: firstSteps ascending and each task's first step its
/// firstSteps entry; a task's steps ascending; every step in one task.
void RunTasksInStepOrder(const std::vector<std::uint64_t>& firstSteps, unsigned workers,
                         const std::function<void(std::size_t task, CStepMarker& marker)>& run);
