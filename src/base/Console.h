// The one home of console output, below every other layer so that each may
// print. Every message of the program is a line on standard output, and each
// line end flushes the stream, so that a script reading the output sees every
// line as soon as it is made.
#pragma once

#include <string>

/// Prints `text` and a line end.
void PrintLine(const std::string& text);
/// Prints "Error: " + `text` and a line end.
void PrintError(const std::string& text);
/// Prints "Warning: " + `text` and a line end.
void PrintWarning(const std::string& text);
/// Prints `text` without a line end (the reader's progress dots).
void PrintText(const std::string& text);
/// Ends the current console line.
void EndLine();
