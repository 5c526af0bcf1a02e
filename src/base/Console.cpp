#include "base/Console.h"

#include <iostream>

void PrintLine(const std::string& text)
{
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
    std::cout << text;
}

void EndLine()
{
    std::cout << std::endl;
}
