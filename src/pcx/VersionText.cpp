/*
 * Joins the caller's program name, the build's version and the chosen kernel's name.
 */
#include "pcx/VersionText.h"

#include "pcx/RecolorKernels.h"

std::string VersionText(const std::string& program)
{
    return program + " " + TINTBROOK_VERSION + "\nkernel: " + ChosenKernel().name + "\n";
}
