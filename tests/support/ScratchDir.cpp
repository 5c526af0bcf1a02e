#include "support/ScratchDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

ScratchDir::ScratchDir()
{
    std::string pattern = (fs::temp_directory_path() / "tintbrook-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    m_path = buffer.data();
}

ScratchDir::~ScratchDir()
{
    std::error_code error;
    fs::remove_all(m_path, error);
}

std::string ScratchDir::PathOf(const std::string& name) const
{
    return m_path + "/" + name;
}

void ScratchDir::Write(const std::string& name, const std::string& content) const
{
    const fs::path path = PathOf(name);
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string ScratchDir::Read(const std::string& name) const
{
    std::ifstream file(PathOf(name), std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

std::map<std::string, std::string> ScratchDir::Files() const
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(m_path)) {
        if (entry.is_regular_file() && !entry.is_symlink()) {
            const std::string relative = fs::relative(entry.path(), m_path).string();
            files[relative] = Read(relative);
        }
    }
    return files;
}
