// Captures what the program prints on std::cout. The option-file checker
// collects the messages of the program's own checks with it, and the tests
// compare console text line for line through it.
#pragma once

#include <iostream>
#include <sstream>
#include <string>

/// Redirects std::cout into a buffer for its lifetime.
class ConsoleCapture {
public:
    ConsoleCapture() : m_previous(std::cout.rdbuf(m_buffer.rdbuf())) {}
    ~ConsoleCapture() { std::cout.rdbuf(m_previous); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    /// Returns everything printed so far.
    std::string Text() const { return m_buffer.str(); }

private:
    std::ostringstream m_buffer;
    std::streambuf* m_previous;
};
