// A stand-in for libFuzzer where the compiler has none (a cross build for
// ARM64, run under qemu-user): runs a fuzz target's body on every file of
// the folders given and on inputs generated from each, without coverage
// guidance but the same every run.
//
//   TARGET_replay GENERATED FOLDER|FILE...
//
// For each file it also runs GENERATED inputs: the file with a few bytes
// changed, and the file's first 128 bytes (a PCX header) followed by up to
// 8 KB of generated run-length data, mostly single pixels and runs of
// 0xC1, as dithered art has, with values on both sides of 0xC0. A target's
// failed check aborts the process; the last line it prints then names the
// file and the number of the generated input, which the file's size seeds.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

Bytes WithBytesChanged(Bytes bytes, std::mt19937& random)
{
    if (bytes.empty()) {
        return bytes;
    }
    const std::size_t changes = 1 + random() % 8;
    for (std::size_t i = 0; i < changes; ++i) {
        bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

Bytes WithGeneratedRuns(const Bytes& file, std::mt19937& random)
{
    Bytes bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(128, file.size())));
    const std::size_t length = random() % 8192;
    const unsigned singlePercent = random() % 101;
    while (bytes.size() < length) {
        const std::uint8_t value = static_cast<std::uint8_t>(random());
        const unsigned kind = random() % 100;
        if (kind < singlePercent && value < 0xC0) {
            bytes.push_back(value);
        } else if (kind % 2 == 0) {
            bytes.insert(bytes.end(), {0xC1, value});
        } else {
            bytes.insert(bytes.end(), {static_cast<std::uint8_t>(0xC0 | random() % 64), value});
        }
    }
    return bytes;
}

// What is running, for the abort handler.
std::string g_current;

void SayWhatFailed(int)
{
    const std::string line = "failed on " + g_current + "\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    std::_Exit(1);
}

void Run(const std::string& name, const Bytes& input)
{
    g_current = name;
    LLVMFuzzerTestOneInput(input.data(), input.size());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: " << argv[0] << " GENERATED FOLDER|FILE...\n";
        return 2;
    }
    LLVMFuzzerInitialize(&argc, &argv);
    std::signal(SIGABRT, SayWhatFailed);
    const unsigned long generated = std::strtoul(argv[1], nullptr, 10);
    std::vector<std::filesystem::path> files;
    for (int i = 2; i < argc; ++i) {
        if (std::filesystem::is_directory(argv[i])) {
            for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
                files.push_back(entry.path());
            }
        } else {
            files.emplace_back(argv[i]);
        }
    }
    std::size_t runs = 0;
    for (const std::filesystem::path& path : files) {
        const Bytes file = ReadBytes(path);
        Run(path.string(), file);
        std::mt19937 random(static_cast<std::uint32_t>(file.size()));
        for (unsigned long i = 0; i < generated; ++i) {
            Run(path.string() + ", generated input " + std::to_string(i),
                i % 2 == 0 ? WithBytesChanged(file, random) : WithGeneratedRuns(file, random));
        }
        runs += 1 + generated;
    }
    std::cerr << runs << " inputs from " << files.size() << " files, all passed\n";
    return 0;
}
