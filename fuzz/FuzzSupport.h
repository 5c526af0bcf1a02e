// What the fuzz targets share: a silent console, a scratch folder as the
// working folder, and one whole run of the program on the text of an option
// file, in process.
#pragma once

#include <string>

/// Sends std::cout into nothing for the rest of the process, so that the
/// program's messages cost no time.
void SilenceConsole();

/// Makes a fresh temporary folder the working folder, so that the table
/// file lands there; it is removed when the process exits. The paths among
/// libFuzzer's arguments (corpus folders, inputs, -artifact_prefix, -dict)
/// are made absolute first, so that they still lead where the user meant.
/// Aborts when no folder can be made.
/// REQUIRES: called from LLVMFuzzerInitialize, with its arguments.
void EnterScratchFolder(int* argc, char*** argv);

/// Runs the input stage on `text` as the option file and, when it passed,
/// the output stage as the program would. The table file always goes to
/// "recolor.txt" in the working folder, whatever the generic section names.
void RunOptionFile(const std::string& text);
