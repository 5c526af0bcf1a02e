// The whole check of a run, as a library call: the option file read with the
// program's reader, the images loaded with its loader, every finding, and
// the plan of the run. tintbrook-check prints what it returns; tintbrook-run
// checks its job in process with the same class, then runs it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "check/Findings.h"
#include "check/ImageCheck.h"
#include "check/OptionFileCheck.h"
#include "check/TablePlan.h"

/// The run "tintbrook -c optionFile -a image ...", checked: every finding is
/// added to `findings` on construction. Writes no file. The constructor
/// throws std::bad_alloc or std::length_error when a combine asks for more
/// tables than memory holds.
class CCheckedRun {
public:
    CCheckedRun(const std::string& optionFile, std::string text, const std::vector<std::string>& images,
                CFindingList& findings);
    CCheckedRun(const CCheckedRun&) = delete;
    CCheckedRun& operator=(const CCheckedRun&) = delete;

    /// Prints the plan of the run; a relative table file goes into
    /// `outputFolder` when one is given.
    void PrintPlan(std::ostream& out, const std::string& outputFolder = {}) const;
    std::uint64_t TableCount() const { return TotalTables(m_plan); }
    /// The images as loaded, each with its findings' verdict.
    std::vector<CheckedImage>& Images() { return m_images; }

private:
    COptionFileCheck m_options;
    std::vector<PlannedOption> m_plan;
    std::vector<CheckedImage> m_images;
};

/// What checking a run gives besides its findings.
struct CheckOutcome {
    /// False when the option file cannot be read (missing, a folder, a read
    /// error): then nothing was checked, and `plan` is empty.
    bool optionFileRead = false;
    /// The plan of the run, lines ended by '\n', as tintbrook-check prints it.
    std::string plan;
};

/// Reads `optionFile` and checks the run with it as CCheckedRun does.
CheckOutcome CheckRun(const std::string& optionFile, const std::vector<std::string>& images,
                      CFindingList& findings);
