// The tests capture console text with the program's own capture (the
// option-file checker uses it too), under the name the tests have always
// used.
#pragma once

#include "base/ConsoleCapture.h"

using ConsoleCapture = CConsoleCapture;
