// Captures what the program prints on std::cout. The option-file checker
// collects the messages of the program's own checks with it, and the tests
// compare console text line for line through it.
#pragma once

#include <iostream>
#include <sstream>
#include <string>

/// Redirects std::cout into a buffer for its lifetime.
class CConsoleCapture {
public:
    CConsoleCapture() : m_previous(std::cout.rdbuf(m_buffer.rdbuf())) {}
    ~CConsoleCapture() { std::cout.rdbuf(m_previous); }
    CConsoleCapture(const CConsoleCapture&) = delete;
    CConsoleCapture& operator=(const CConsoleCapture&) = delete;

    /// Returns everything printed so far.
    std::string Text() const { return m_buffer.str(); }

private:
    std::ostringstream m_buffer;
    std::streambuf* m_previous;
};
