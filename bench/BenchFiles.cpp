/*
 * Loads files whole for the benchmark programs and forms the names of their outputs; a file that
 * cannot be opened or read in full ends the process with status 1, so callers need no error path.
 */
#include "BenchFiles.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

std::vector<std::uint8_t> ReadFileOrDie(const std::string& name)
{
    std::ifstream file(name, std::ios::in | std::ios::binary);
    if (!file.is_open()) {
        std::fprintf(stderr, "cannot open %s\n", name.c_str());
        std::exit(1);
    }
    file.seekg(0, std::ios::end);
    const std::streamoff length = file.tellg();
    file.seekg(0, std::ios::beg);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    file.read(reinterpret_cast<char*>(bytes.data()), length);
    if (file.gcount() != length) {
        std::fprintf(stderr, "cannot read %s\n", name.c_str());
        std::exit(1);
    }
    return bytes;
}

std::string RecoloredName(const std::string& name, std::uint32_t index)
{
    // Cuts the last four characters, whatever they are: "big.pcx" with index 3 gives "big_3.pcx".
    return name.substr(0, name.size() - 4) + "_" + std::to_string(index) + ".pcx";
}
