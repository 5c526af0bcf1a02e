// The image part of the checker. It loads the images named with the
// program's own loader, names each file in its findings (the program's image
// messages do not), and finds the tables that will refuse an image and the
// output names that will replace an input or that look like an earlier
// run's output, and names that reach a file named before.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "check/Findings.h"
#include "check/TablePlan.h"
#include "pcx/PcxImage.h"

/// One image named, and what the run would do with it.
struct CheckedImage {
    std::string name;
    bool loaded = false;
    CPcxImage image;  ///< The loaded image when `loaded`.
    std::set<const CReplaceOption*> refusedBy;  ///< Options whose tables refuse it.
    /// Not empty when an earlier name reaches the same file: that name.
    std::string sameFileAs;
    /// With `sameFileAs`: the outputs are the earlier name's outputs too.
    bool sameOutputs = false;
};

class COptionFileCheck;

/// Loads and checks every image of `names` against the tables of `plan`,
/// made from the options of `options`.
std::vector<CheckedImage> CheckImages(const std::vector<std::string>& names, const std::vector<PlannedOption>& plan,
                                      const COptionFileCheck& options, CFindingList& findings);
