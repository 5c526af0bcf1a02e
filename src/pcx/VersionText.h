// What every program of Tintbrook prints for --version: its name and
// version, and the recolouring kernel that it runs on this processor (which
// TINTBROOK_KERNEL can choose), for bug reports.
#pragma once

#include <string>

/// Returns the --version text of `program`, two lines:
/// "PROGRAM VERSION" and "kernel: NAME".
std::string VersionText(const std::string& program);
