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

const char* const kTableFile = "recolor.txt";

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

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char* /*text*/, std::streamsize count) override { return count; }
};

}  // namespace

void SilenceConsole()
{
    static NullBuffer nothing;
    std::cout.rdbuf(&nothing);
}

void EnterScratchFolder()
{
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
    // A fuzzed "output" line could name any file on the machine.
    if (CGenericOption* generic = job.FindGenericOption()) {
        generic->m_output = kTableFile;
    }
    CRemapOutput output(std::move(job));
    output.WriteTables();
}
