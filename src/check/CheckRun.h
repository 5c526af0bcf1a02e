// The whole check of a run, as a library call: the option file read with the
// program's reader, the images loaded with its loader, every finding, and
// the plan of the run. tintbrook-check prints what it returns; other tools
// of this project check a job in process with it.
#pragma once

#include <string>
#include <vector>

#include "check/Findings.h"

/// What checking a run gives besides its findings.
struct CheckOutcome {
    /// False when the option file cannot be read (missing, a folder, a read
    /// error): then nothing was checked, and `plan` is empty.
    bool optionFileRead = false;
    /// The plan of the run, lines ended by '\n', as tintbrook-check prints it.
    std::string plan;
};

/// Checks the run "tintbrook -c optionFile -a image ..." and adds every
/// finding to `findings`. Writes no file. Throws std::bad_alloc or
/// std::length_error when a combine asks for more tables than memory holds.
CheckOutcome CheckRun(const std::string& optionFile, const std::vector<std::string>& images,
                      CFindingList& findings);
