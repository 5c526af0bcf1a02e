// The checker's short plan of a run: the table file, every table by number
// with its section, its from and to names, its palette and its index pairs,
// and the output files each image gets, with the pixels each recolours and
// the existing files they replace. It answers "which team went to _0?".
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "check/ImageCheck.h"
#include "check/TablePlan.h"

class COptionFileCheck;

/// Prints the plan of the run that `options` and `images` describe; a
/// relative table file goes into `outputFolder` when one is given.
void PrintRunPlan(std::ostream& out, const COptionFileCheck& options, const std::vector<PlannedOption>& plan,
                  const std::vector<CheckedImage>& images, const std::string& outputFolder = {});
