// File helpers shared by the benchmark's floor and check programs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Returns the whole file, or exits the program when it cannot be read.
std::vector<std::uint8_t> ReadFileOrDie(const std::string& name);

/// Returns the name of output `index` of the image `name`: NAME_INDEX.pcx
/// for NAME.pcx.
std::string RecoloredName(const std::string& name, std::uint32_t index);
