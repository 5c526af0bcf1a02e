#include "base/ReplacingFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <system_error>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cctype>

#include "base/NativePath.h"
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <set>
#include <unordered_map>
#endif

// Linux can make a file without a name and give it one later.
#if defined(__linux__) && defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
#define TINTBROOK_HAS_UNNAMED_FILES 1
#else
#define TINTBROOK_HAS_UNNAMED_FILES 0
#endif

namespace {

std::atomic<WriteFailureReporter> g_reporter{nullptr};

constexpr const char* kTemporaryPrefix = ".tintbrook-";
constexpr const char* kTemporarySuffix = ".tmp";
// A name this long would take its temporary name past the 255 bytes most
// file systems allow in one name; its temporary file is named by a hash.
constexpr std::size_t kLongestKeptName = 200;

#ifdef _WIN32
constexpr const char* kSeparators = "/\\:";
#else
constexpr const char* kSeparators = "/";
#endif

std::string HashText(const std::string& text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    static const char kDigits[] = "0123456789abcdef";
    std::string hex(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) {
        hex[static_cast<std::size_t>(i)] = kDigits[hash & 0xF];
    }
    return hex;
}

#ifdef _WIN32

std::string ErrorText(DWORD error)
{
    char* text = nullptr;
    const DWORD size = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = size != 0 && text != nullptr ? std::string(text, size) : "error " + std::to_string(error);
    ::LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.' ||
                               reason.back() == ' ')) {
        reason.pop_back();
    }
    return reason;
}

// The names that Windows takes as devices in every folder, whatever their
// extension: a temporary file could not be renamed over them.
bool IsDeviceName(const std::string& name)
{
    const std::size_t start = name.find_last_of(kSeparators);
    std::string base = name.substr(start == std::string::npos ? 0 : start + 1);
    base = base.substr(0, base.find('.'));
    while (!base.empty() && base.back() == ' ') {
        base.pop_back();
    }
    std::transform(base.begin(), base.end(), base.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" ||
        base == "CONOUT$") {
        return true;
    }
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
           base[3] >= '1' && base[3] <= '9';
}

bool IsWrittenThrough(const std::string& name, DWORD attributes)
{
    const bool devicePath = name.rfind("\\\\.\\", 0) == 0;
    const bool notAFile = attributes != INVALID_FILE_ATTRIBUTES &&
                          (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0;
    return devicePath || notAFile || IsDeviceName(name);
}

#else

std::string ErrorText(int error)
{
    return std::generic_category().message(error);
}

#endif

#if TINTBROOK_HAS_UNNAMED_FILES

/// The temporary files that stopped runs left, per output folder, listed
/// once when the process first writes a new output there: a new output
/// has no temporary file of its own to take over, and removing a name that
/// is rarely there would cost every file a call.
class CLeftovers {
public:
    /// Returns true iff `temporary`, the temporary name of an output in
    /// `folder`, was left there, and forgets it.
    bool Take(const std::string& folder, const std::string& temporary)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_byFolder.find(folder);
        if (found == m_byFolder.end()) {
            found = m_byFolder.emplace(folder, List(folder)).first;
        }
        return found->second.erase(temporary) != 0;
    }

private:
    static std::set<std::string> List(const std::string& folder)
    {
        std::set<std::string> names;
        DIR* entries = ::opendir(folder.c_str());
        if (entries == nullptr) {
            return names;
        }
        const std::string prefix = kTemporaryPrefix;
        const std::string suffix = kTemporarySuffix;
        while (const dirent* entry = ::readdir(entries)) {
            const std::string name = entry->d_name;
            if (name.size() > prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                names.insert(folder + name);
            }
        }
        ::closedir(entries);
        return names;
    }

    std::mutex m_mutex;
    std::unordered_map<std::string, std::set<std::string>> m_byFolder;
};

CLeftovers g_leftovers;

#endif

}  // namespace

void SetWriteFailureReporter(WriteFailureReporter reporter)
{
    g_reporter.store(reporter);
}

void IgnoreFileSizeSignal()
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

std::string TemporaryNameFor(const std::string& name)
{
    const std::size_t end = name.find_last_of(kSeparators);
    const std::size_t start = end == std::string::npos ? 0 : end + 1;
    const std::string base = name.substr(start);
    return name.substr(0, start) + kTemporaryPrefix + (base.size() > kLongestKeptName ? HashText(base) : base) +
           kTemporarySuffix;
}

CReplacingFile::CReplacingFile(std::string name) : m_name(std::move(name))
{
    Open();
}

CReplacingFile::~CReplacingFile()
{
    if (!m_done) {
        CloseAndRemove();
    }
}

// The temporary file goes at once, so that a stop of the run after a
// failure leaves nothing of this file behind.
void CReplacingFile::Fail(int error)
{
    CloseAndRemove();
    m_done = true;
    if (m_failure) {
        return;
    }
#ifdef _WIN32
    m_failure = WriteFailure{m_name, ErrorText(static_cast<DWORD>(error))};
#else
    m_failure = WriteFailure{m_name, ErrorText(error)};
#endif
    if (const WriteFailureReporter reporter = g_reporter.load()) {
        reporter(*m_failure);
    }
}

#ifdef _WIN32

void CReplacingFile::Open()
{
    const std::filesystem::path path = NativePath(m_name);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (!IsWrittenThrough(m_name, attributes)) {
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            // Renaming over the file would succeed where an open for writing
            // fails: a read-only file, or one another program holds.
            const HANDLE probe = ::CreateFileW(path.c_str(), GENERIC_WRITE,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (probe == INVALID_HANDLE_VALUE) {
                Fail(static_cast<int>(::GetLastError()));
                return;
            }
            ::CloseHandle(probe);
        }
        m_temporary = TemporaryNameFor(m_name);
    }
    const std::filesystem::path target = m_temporary.empty() ? path : NativePath(m_temporary);
    const DWORD creation = m_temporary.empty() ? CREATE_ALWAYS : CREATE_NEW;
    const DWORD sharing = m_temporary.empty() ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ;
    HANDLE handle =
        ::CreateFileW(target.c_str(), GENERIC_WRITE, sharing, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS && ::DeleteFileW(target.c_str())) {
        handle =
            ::CreateFileW(target.c_str(), GENERIC_WRITE, sharing, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        m_temporary.clear();
        Fail(static_cast<int>(error));
        return;
    }
    m_handle = handle;
    m_open = true;
}

bool CReplacingFile::Write(const void* bytes, std::size_t size)
{
    if (m_failure || !m_open) {
        return false;
    }
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
        DWORD written = 0;
        if (!::WriteFile(static_cast<HANDLE>(m_handle), at, piece, &written, nullptr)) {
            Fail(static_cast<int>(::GetLastError()));
            return false;
        }
        at += written;
        size -= written;
    }
    return true;
}

bool CReplacingFile::Commit()
{
    if (m_failure || !m_open) {
        return false;
    }
    const HANDLE handle = static_cast<HANDLE>(m_handle);
    m_handle = nullptr;
    if (!::CloseHandle(handle)) {
        Fail(static_cast<int>(::GetLastError()));
        return false;
    }
    if (!m_temporary.empty() &&
        !::MoveFileExW(NativePath(m_temporary).c_str(), NativePath(m_name).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        Fail(static_cast<int>(::GetLastError()));
        return false;
    }
    m_done = true;
    return true;
}

void CReplacingFile::CloseAndRemove()
{
    if (m_handle != nullptr) {
        ::CloseHandle(static_cast<HANDLE>(m_handle));
        m_handle = nullptr;
    }
    if (!m_temporary.empty()) {
        ::DeleteFileW(NativePath(m_temporary).c_str());
    }
}

#else

void CReplacingFile::Open()
{
    struct stat existing {};
    const bool exists = ::lstat(m_name.c_str(), &existing) == 0;
    if (exists && S_ISREG(existing.st_mode) && ::access(m_name.c_str(), W_OK) != 0) {
        Fail(errno);
        return;
    }
    const bool throughName = exists && !S_ISREG(existing.st_mode);
    if (!exists && OpenUnnamed()) {
        m_open = true;
        return;
    }
    if (throughName) {
        m_fd = ::open(m_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } else {
        // A leftover of a stopped run is removed rather than opened: it may
        // be anything, a link among them.
        m_temporary = TemporaryNameFor(m_name);
        const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
        m_fd = ::open(m_temporary.c_str(), flags, 0666);
        if (m_fd < 0 && errno == EEXIST && ::unlink(m_temporary.c_str()) == 0) {
            m_fd = ::open(m_temporary.c_str(), flags, 0666);
        }
        // A folder that takes no new file may still let its files be
        // written: the file is then written in place, as it always was.
        if (m_fd < 0 && errno == EACCES && exists) {
            m_temporary.clear();
            m_fd = ::open(m_name.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        }
    }
    if (m_fd < 0) {
        const int error = errno;
        m_temporary.clear();
        Fail(error);
        return;
    }
    // The new file keeps the permissions of the one it replaces.
    if (exists && !m_temporary.empty()) {
        ::fchmod(m_fd, existing.st_mode & 07777);
    }
    m_open = true;
}

bool CReplacingFile::Write(const void* bytes, std::size_t size)
{
    if (m_failure || !m_open) {
        return false;
    }
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written = ::write(m_fd, at, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(errno);
            return false;
        }
        at += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool CReplacingFile::Commit()
{
    if (m_failure || !m_open) {
        return false;
    }
    if (m_unnamed && !LinkUnnamed()) {
        return false;
    }
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0) {
        Fail(errno);
        return false;
    }
    if (!m_temporary.empty() && ::rename(m_temporary.c_str(), m_name.c_str()) != 0) {
        Fail(errno);
        return false;
    }
    m_done = true;
    return true;
}

// A file without a name is made in the output's folder, where the system
// supports it and /proc/self/fd can name it for linkat (without /proc only
// a privileged process could link it).
bool CReplacingFile::OpenUnnamed()
{
#if TINTBROOK_HAS_UNNAMED_FILES
    static const bool canLink = ::access("/proc/self/fd", X_OK) == 0;
    if (!canLink) {
        return false;
    }
    const std::size_t cut = m_name.find_last_of(kSeparators);
    const std::string folder = cut == std::string::npos ? "." : m_name.substr(0, cut + 1);
    m_fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    m_unnamed = m_fd >= 0;
    return m_unnamed;
#else
    return false;
#endif
}

// Gives the whole file its name. A name that appeared meanwhile is
// replaced as an earlier file would be: through the temporary name.
bool CReplacingFile::LinkUnnamed()
{
#if TINTBROOK_HAS_UNNAMED_FILES
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    m_unnamed = false;
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        // A temporary file that a stopped run left for this name goes too.
        const std::size_t cut = m_name.find_last_of(kSeparators);
        const std::string folder = cut == std::string::npos ? "" : m_name.substr(0, cut + 1);
        const std::string temporary = TemporaryNameFor(m_name);
        if (g_leftovers.Take(folder.empty() ? "./" : folder, folder.empty() ? "./" + temporary : temporary)) {
            ::unlink(temporary.c_str());
        }
        return true;
    }
    if (errno != EEXIST) {
        Fail(errno);
        return false;
    }
    m_temporary = TemporaryNameFor(m_name);
    ::unlink(m_temporary.c_str());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        const int error = errno;
        m_temporary.clear();
        Fail(error);
        return false;
    }
#endif
    return true;
}

void CReplacingFile::CloseAndRemove()
{
    if (m_fd >= 0) {
        ::close(std::exchange(m_fd, -1));
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
    }
}

#endif
