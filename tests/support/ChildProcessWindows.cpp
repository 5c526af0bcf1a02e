#include "support/ChildProcess.h"

#include <windows.h>

namespace {

// The tests' texts are UTF-8; Windows takes its names in UTF-16.
std::wstring Wide(const std::string& text)
{
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int wide = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(wide), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, result.data(), wide);
    return result;
}

// Quotes one argument so that the child's C runtime splits the command line
// back into the same words: backslashes count only before a double quote.
std::string QuotedArgument(const std::string& word)
{
    if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos) {
        return word;
    }
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

// Wine at times fails to start a process under heavy load, with
// ERROR_INTERNAL_ERROR, and starts it at the next try. A failed start
// leaves no process behind, so trying again cannot run the program twice.
bool StartProcess(const std::string& program, const std::string& commandLine, const std::string& folder,
                  STARTUPINFOW& startup, PROCESS_INFORMATION& process, std::string& error)
{
    const std::wstring wideProgram = Wide(program);
    const std::wstring wideFolder = Wide(folder);
    constexpr int kTries = 5;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        std::wstring wideLine = Wide(commandLine);  // CreateProcessW may write to it
        if (::CreateProcessW(wideProgram.c_str(), wideLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             wideFolder.c_str(), &startup, &process)) {
            return true;
        }
        const DWORD code = ::GetLastError();
        error = "CreateProcess failed with error " + std::to_string(code);
        if (code != ERROR_INTERNAL_ERROR) {
            return false;
        }
        ::Sleep(100 * attempt);
    }
    return false;
}

std::string CommandLine(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words) {
        line += (line.empty() ? "" : " ") + QuotedArgument(word);
    }
    return line;
}

// A file in the temporary folder that goes when its last handle closes.
HANDLE TemporaryFile(SECURITY_ATTRIBUTES& inheritable)
{
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    if (::GetTempPathW(MAX_PATH + 1, folder) == 0 || ::GetTempFileNameW(folder, L"tbe", 0, name) == 0) {
        return INVALID_HANDLE_VALUE;
    }
    return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

std::string ReadBack(HANDLE file)
{
    std::string text;
    if (file == INVALID_HANDLE_VALUE || ::SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
        return text;
    }
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        text.append(buffer, got);
    }
    return text;
}

}  // namespace

// The file-size limit is POSIX's; the tests that set one do not run here.
ChildResult RunChildProcess(const std::string& folder, const std::vector<std::string>& words,
                            const ChildOptions& /*options*/)
{
    ChildResult result;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
        result.startError = "CreatePipe failed with error " + std::to_string(::GetLastError());
        return result;
    }
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE nothing = ::CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inheritable, OPEN_EXISTING, 0, nullptr);
    // Standard error goes to a temporary file rather than a second pipe, so
    // that a child that fills one stream never waits on the other.
    HANDLE errors = TemporaryFile(inheritable);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = writeEnd;
    startup.hStdError = errors != INVALID_HANDLE_VALUE ? errors : nothing;
    PROCESS_INFORMATION process{};
    result.started = StartProcess(words[0], CommandLine(words), folder, startup, process, result.startError);
    // The child holds its own copies; the pipe ends when the child ends.
    ::CloseHandle(writeEnd);
    ::CloseHandle(nothing);
    if (result.started) {
        char buffer[65536];
        DWORD got = 0;
        while (::ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            result.output.append(buffer, got);
        }
        DWORD status = 0;
        ::WaitForSingleObject(process.hProcess, INFINITE);
        ::GetExitCodeProcess(process.hProcess, &status);
        result.exitedNormally = true;
        result.exitStatus = static_cast<int>(status);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        result.errorOutput = ReadBack(errors);
    }
    if (errors != INVALID_HANDLE_VALUE) {
        ::CloseHandle(errors);
    }
    ::CloseHandle(readEnd);
    return result;
}
