// The section names of the option file and the option class each one makes.
// The option file reader opens sections through it; the option-file checker
// asks it which names and keys exist.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "options/OptionObject.h"

/// Returns a new option object for the section `name` (compared exactly,
/// case-sensitively), or null when `name` is no section name.
std::unique_ptr<COptionObject> CreateSection(const std::string& name);

/// Returns the section names, in the order of the reader's table.
const std::vector<std::string>& SectionNames();

/// Returns the keys that the section `name` knows, or null when `name` is no
/// section name.
const std::vector<OptionKey>* SectionKeys(const std::string& name);
