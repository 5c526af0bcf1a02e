#include "support/ScratchDir.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

// The tests' names are UTF-8, as their sources are; read as such on every
// platform (a plain narrow string is read otherwise on Windows).
namespace {
fs::path NameToPath(const std::string& name)
{
    return fs::u8path(name);
}
}  // namespace

// A new folder of a random name; create_directory is false for a name that
// is taken, which is then tried again with another.
ScratchDir::ScratchDir()
{
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path path = fs::temp_directory_path() / ("tintbrook-test-" + std::to_string(random()));
        std::error_code error;
        if (fs::create_directory(path, error)) {
            m_path = path.u8string();
            return;
        }
    }
    throw std::runtime_error("cannot make a scratch folder");
}

ScratchDir::~ScratchDir()
{
    std::error_code error;
    fs::remove_all(NameToPath(m_path), error);
}

std::string ScratchDir::PathOf(const std::string& name) const
{
    return m_path + "/" + name;
}

void ScratchDir::Write(const std::string& name, const std::string& content) const
{
    const fs::path path = NameToPath(PathOf(name));
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string ScratchDir::Read(const std::string& name) const
{
    std::ifstream file(NameToPath(PathOf(name)), std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

std::map<std::string, std::string> ScratchDir::Files() const
{
    std::map<std::string, std::string> files;
    const fs::path folder = NameToPath(m_path);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && !entry.is_symlink()) {
            const std::string relative = fs::relative(entry.path(), folder).generic_u8string();
            files[relative] = Read(relative);
        }
    }
    return files;
}
