/*
 * Joins the program name, TINTBROOK_VERSION and a line end.
 */
#include "run/RunVersion.h"

std::string RunVersionText()
{
    return std::string("tintbrook-run ") + TINTBROOK_VERSION + "\n";
}
