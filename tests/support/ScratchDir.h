// A fresh temporary folder for one test, removed with everything in it when
// the test ends.
#pragma once

#include <map>
#include <string>

/// A temporary folder with helpers to write and read files in it.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return m_path; }
    /// Returns the full path of `name` inside the folder.
    std::string PathOf(const std::string& name) const;
    /// Writes `content` to `name` (folders created as needed).
    void Write(const std::string& name, const std::string& content) const;
    /// Returns the content of `name`, or the empty text when it is missing.
    std::string Read(const std::string& name) const;
    /// Returns every regular file below the folder, by relative path.
    std::map<std::string, std::string> Files() const;

private:
    std::string m_path;
};
