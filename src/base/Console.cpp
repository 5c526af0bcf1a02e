/*
 * Sends console text to std::cout or, while a capture is alive on the calling thread, into that
 * capture's string. Errors, warnings and line ends go through PrintLine, so they are diverted too.
 * The thread-local pointer needs no lock, but the string must outlive its capture.
 */
#include "base/Console.h"

#include <iostream>

namespace {

// Where this thread's console text goes instead of std::cout, if anywhere.
thread_local std::string* t_capture = nullptr;

}  // namespace

void PrintLine(const std::string& text)
{
    if (t_capture != nullptr) {
        *t_capture += text;
        *t_capture += '\n';
        return;
    }
    std::cout << text << std::endl;
}

void PrintError(const std::string& text)
{
    PrintLine("Error: " + text);
}

void PrintWarning(const std::string& text)
{
    PrintLine("Warning: " + text);
}

void PrintText(const std::string& text)
{
    if (t_capture != nullptr) {
        *t_capture += text;
        return;
    }
    std::cout << text;
}

void EndLine()
{
    PrintLine("");
}

CThreadConsoleCapture::CThreadConsoleCapture(std::string& lines) : m_previous(t_capture)
{
    t_capture = &lines;
}

CThreadConsoleCapture::~CThreadConsoleCapture()
{
    // Captures can nest on one thread, provided they end in reverse order.
    t_capture = m_previous;
}

void PrintCaptured(const std::string& lines)
{
    // Goes straight to std::cout, even while this thread has a capture.
    std::cout << lines << std::flush;
}
