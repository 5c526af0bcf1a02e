// Arbitrary bytes as an option file: the reader, every section class and the
// table writer must take them without crashing, hanging or touching memory
// they do not own.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    SilenceConsole();
    EnterScratchFolder(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RunOptionFile(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
