// The job of tintbrook-run, made from what the check has already read: the
// option file's text goes through the program's own reader, and the images
// the check loaded are taken as they are, each writing its outputs into the
// output folder when there is one. The job is then the program's own, so
// the output stage writes the same table file and images.
#pragma once

#include <string>
#include <vector>

#include "app/RemapJob.h"
#include "pcx/PcxImage.h"

/// A job read from text with images already loaded.
class CRunJob : public CRemapJob {
public:
    /// Reads `optionText` as the program reads its option file (printing
    /// as it does) and takes `images`, which write into `outputFolder` when
    /// it is not empty. Ok() is false when the reader stopped.
    CRunJob(const std::string& optionText, std::vector<CPcxImage> images, const std::string& outputFolder);
};
