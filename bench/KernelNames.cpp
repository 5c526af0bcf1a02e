// Prints the names of the recolouring kernels that run on this processor,
// quickest first, one a line: the values of TINTBROOK_KERNEL that the
// benchmark times.
#include <iostream>

#include "pcx/RecolorKernels.h"

int main()
{
    for (const RecolorKernel& kernel : RecolorKernels()) {
        if (kernel.available()) {
            std::cout << kernel.name << '\n';
        }
    }
    return 0;
}
