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

/// Collects, for its lifetime, what this thread prints into `lines`
/// instead of standard output; other threads print as before. A worker of
/// the image step prints through it, and the main thread hands the lines
/// on with PrintCaptured in the order of the single-threaded run.
class CThreadConsoleCapture {
public:
    explicit CThreadConsoleCapture(std::string& lines);
    ~CThreadConsoleCapture();
    CThreadConsoleCapture(const CThreadConsoleCapture&) = delete;
    CThreadConsoleCapture& operator=(const CThreadConsoleCapture&) = delete;

private:
    std::string* m_previous;
};

/// Prints `lines`, text collected by a CThreadConsoleCapture, as it was
/// printed, and flushes the stream.
void PrintCaptured(const std::string& lines);
