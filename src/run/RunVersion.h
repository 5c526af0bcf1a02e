// The version text of tintbrook-run, in one place so that every line it
// gains is added here.
#pragma once

#include <string>

/// Returns what --version prints, with its line end.
std::string RunVersionText();
