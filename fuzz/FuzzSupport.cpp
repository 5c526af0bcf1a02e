#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <streambuf>
#include <vector>

#include "app/RemapJob.h"
#include "app/RemapOutput.h"
#include "options/GenericOption.h"

namespace {

std::string& ScratchFolder()
{
    static std::string folder;
    return folder;
}

void RemoveScratchFolder()
{
    std::error_code error;
    std::filesystem::remove_all(ScratchFolder(), error);
}

std::string Absolute(const std::string& path)
{
    return path.empty() ? path : std::filesystem::absolute(path).string();
}

// Returns `argument` with its path made absolute: a plain argument, or the
// value of a flag that names a path.
std::string WithAbsolutePath(const std::string& argument)
{
    if (argument.empty() || argument[0] != '-') {
        return Absolute(argument);
    }
    for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict="}) {
        const std::string prefix(flag);
        if (argument.compare(0, prefix.size(), prefix) == 0) {
            return prefix + Absolute(argument.substr(prefix.size()));
        }
    }
    return argument;
}

void MakePathsAbsolute(int* argc, char*** argv)
{
    static std::vector<std::string> arguments;
    static std::vector<char*> pointers;
    pointers.clear();
    arguments.assign(*argv, *argv + *argc);
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        arguments[i] = WithAbsolutePath(arguments[i]);
    }
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    *argv = pointers.data();
}

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char* /*text*/, std::streamsize count) override { return count; }
};

}  // namespace

void SilenceConsole()
{
    // Never destroyed: std::cout is flushed at exit, after function
    // statics are gone.
    static NullBuffer* const nothing = new NullBuffer;
    std::cout.rdbuf(nothing);
}

void EnterScratchFolder(int* argc, char*** argv)
{
    MakePathsAbsolute(argc, argv);
    std::string pattern = (std::filesystem::temp_directory_path() / "tintbrook-fuzz-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr || ::chdir(buffer.data()) != 0) {
        std::abort();
    }
    ScratchFolder() = buffer.data();
    std::atexit(RemoveScratchFolder);
}

void RunOptionFile(const std::string& text)
{
    CRemapJob job;
    job.ReadOptionLines(text);
    if (!job.Ok()) {
        return;
    }
    // A fuzzed "output" line could name any file on the machine; one more
    // line of the section puts the name back.
    if (CGenericOption* generic = job.FindGenericOption()) {
        generic->ParseLine(std::string("output = ") + kDefaultTableFile);
    }
    CRemapOutput output(std::move(job));
    output.WriteTables();
}
