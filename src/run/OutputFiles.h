// The files a run of tintbrook-run will write, and what stops it before it
// writes any: an output that is one of the run's inputs, an existing file
// without -f, and the outputs of two different input images that meet at
// one file. Files are compared as the system reaches them: links followed,
// "./" and "sub/.." resolved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pcx/PcxImage.h"

/// The outputs of one run: the table file, then image i's file for table j
/// at pair k = i × T + j.
struct OutputFiles {
    std::string tableFile;
    std::vector<std::string> images;
};

/// One reason not to start writing, about `file`.
struct OutputConflict {
    std::string file;
    std::string text;
};

/// Returns the outputs of `images` for `tableCount` tables, each at the
/// image's own OutputName, and the table file `tableFile`.
OutputFiles ListOutputs(const std::string& tableFile, const std::vector<CPcxImage>& images, std::uint64_t tableCount);

/// Returns every reason not to write `outputs`: an output that is one of
/// `inputs` (the option file and the images, always), an output that exists
/// when not `force`, and an output that images of two different input files
/// write. `images` are those the outputs were listed for.
std::vector<OutputConflict> FindOutputConflicts(const OutputFiles& outputs, const std::vector<CPcxImage>& images,
                                                const std::vector<std::string>& inputs, bool force);
