// tintbrook-convert: pictures into the built-in palettes as PCX files, and
// PCX files out of them as indexed PNG files. Errors are "FILE: error: TEXT"
// on standard error, as are the reports of what each file became.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <new>
#include <stdexcept>

#include "convert/ConvertArguments.h"
#include "convert/Converter.h"

#ifndef TINTBROOK_VERSION
// Used when the build does not define the version.
#define TINTBROOK_VERSION "unknown"
#endif

namespace {

// The exit statuses promised in the text of ConvertUsage; change both together.
constexpr int kDone = 0;
constexpr int kFileFault = 1;
constexpr int kUsage = 2;

// Opens at the end so that tellg gives the size, then goes back to read. An empty file succeeds
// with no bytes; a file that yields fewer bytes than its size fails, because the short read sets
// the stream's fail bit.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    std::ifstream file(path, std::ios::in | std::ios::binary | std::ios::ate);
    if (!file.is_open()) {
        return false;
    }
    const std::streamoff size = file.tellg();
    if (size < 0) {
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(bytes.data()), size);
    return static_cast<bool>(file);
}

// A file that cannot be written whole is removed, so that no partial file
// is left behind.
bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!file.is_open()) {
        return false;
    }
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a full disk may show only here. The state is
    // therefore tested after the close, not after the write.
    file.close();
    if (!file) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

// Prints its own error and returns false, so the caller needs only the flag. Read and conversion
// errors name the input, write errors the output. The output is opened only after a successful
// conversion, so a failed one leaves an existing file as it was.
bool ConvertOne(const ConversionJob& job, const ConvertArguments& arguments, CConverter& converter)
{
    std::vector<std::uint8_t> input;
    if (!ReadWholeFile(job.input, input)) {
        std::cerr << job.input << ": error: cannot read the file\n";
        return false;
    }
    // OutOfPalette takes over the bytes, so `input` must not be used after this.
    const ConversionResult result =
        job.intoPalette ? converter.IntoPalette(input) : converter.OutOfPalette(std::move(input));
    if (!result.ok) {
        std::cerr << job.input << ": error: " << result.error << '\n';
        return false;
    }
    if (!WriteWholeFile(job.output, result.bytes)) {
        std::cerr << job.output << ": error: cannot write the file\n";
        return false;
    }
    if (!arguments.quiet) {
        std::cerr << job.input << " -> " << job.output << ": " << result.report << '\n';
    }
    return true;
}

// One converter, and with it one colour cache, serves all the jobs.
int RunJobs(const ConvertArguments& arguments)
{
    CConverter converter(arguments);
    bool allDone = true;
    for (const ConversionJob& job : arguments.jobs) {
        // The call stands left of && so that it runs even after an earlier failure; the other way
        // round, the first bad file would skip the rest.
        allDone = ConvertOne(job, arguments, converter) && allDone;
    }
    return allDone ? kDone : kFileFault;
}

}  // namespace

int main(int argc, char* argv[])
{
    const ConvertArguments arguments = ParseConvertArguments(argc, argv);
    // Help and version requests come back with an empty error, so testing the error first does not
    // hide them.
    if (!arguments.error.empty()) {
        std::cerr << "tintbrook-convert: " << arguments.error << '\n' << ConvertUsage();
        return kUsage;
    }
    if (arguments.help) {
        std::cout << ConvertUsage();
        return kDone;
    }
    if (arguments.version) {
        std::cout << "tintbrook-convert " << TINTBROOK_VERSION << '\n';
        return kDone;
    }
    // Running out of memory ends the whole run, unlike an ordinary file error: the remaining jobs
    // are not tried. A vector asked for more than its maximum size throws length_error instead of
    // bad_alloc, hence two handlers with one message.
    try {
        return RunJobs(arguments);
    } catch (const std::bad_alloc&) {
        std::cerr << "tintbrook-convert: not enough memory for this image\n";
    } catch (const std::length_error&) {
        std::cerr << "tintbrook-convert: not enough memory for this image\n";
    }
    return kFileFault;
}
