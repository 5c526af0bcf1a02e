// Option files built from the option file's own words (see OptionWords.h):
// the whole input stage and table building on inputs that nearly always
// parse, so the fuzzer spends its time inside the section classes, merges
// and the table writer rather than in rejected lines.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "OptionWords.h"

namespace {

std::vector<std::string>& Words()
{
    static std::vector<std::string> words;
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Words() = ReadDictionaryWords(TINTBROOK_OPTION_WORDS);
    if (Words().empty() || Words().size() > 0xC0) {
        std::abort();
    }
    SilenceConsole();
    EnterScratchFolder(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RunOptionFile(DecodeOptionWords(Words(), data, size));
    return 0;
}
