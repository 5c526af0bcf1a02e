// A job that puts the image step's workers to the test: many images of
// both palette kinds and of many sizes, tables of both kinds (so that some
// pairs are refused for colours the table's palette lacks), one image named
// three times (twice alike, once through "./"), outputs that cannot be
// written or that exist already, and outputs that meet through links (not
// on Windows, where links need a privilege). The stress tests run it on
// several workers and demand the single-threaded run's output and files.
#pragma once

#include <string>
#include <vector>

class ScratchDir;

/// Writes the job's option file, naming `tableFile` for the tables, its
/// images and its obstacles into `dir`.
void PrepareStressJob(const ScratchDir& dir, const std::string& tableFile);

/// Returns the job's arguments; image and option file names start with
/// `prefix` (a folder and "/", or empty for names relative to the folder).
/// With `fewImages`, only the two largest images, the second also through
/// "./": too few to go round the workers, so each image's tables are cut
/// into runs that share its position index.
std::vector<std::string> StressJobArgs(const std::string& prefix, bool fewImages = false);
