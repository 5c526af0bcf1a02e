#include "support/ChildProcess.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<char*> ArgumentVector(std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    return argv;
}

// In the child, after fork: only calls that are safe there.
[[noreturn]] void ExecInFolder(const std::string& folder, char* const* argv, const ChildOptions& options)
{
    if (options.fileSize) {
        const rlimit limit{static_cast<rlim_t>(*options.fileSize), static_cast<rlim_t>(*options.fileSize)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            ::_exit(126);
        }
    }
    if (options.user && (::setgid(static_cast<gid_t>(*options.user)) != 0 ||
                         ::setuid(static_cast<uid_t>(*options.user)) != 0)) {
        ::_exit(126);
    }
    if (::chdir(folder.c_str()) == 0) {
        ::execv(argv[0], argv);
    }
    ::_exit(127);
}

}  // namespace

ChildResult RunChildProcess(const std::string& folder, const std::vector<std::string>& words,
                            const ChildOptions& options)
{
    std::vector<std::string> copies = words;
    const std::vector<char*> argv = ArgumentVector(copies);

    ChildResult result;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        result.startError = std::string("pipe failed: ") + std::strerror(errno);
        return result;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        const int nothing = ::open("/dev/null", O_RDWR);
        ::dup2(nothing, STDIN_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ExecInFolder(folder, argv.data(), options);
    }
    ::close(pipeEnds[1]);
    result.started = child > 0;
    if (!result.started) {
        result.startError = std::string("fork failed: ") + std::strerror(errno);
    }
    char buffer[65536];
    ssize_t got = 0;
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    if (result.started && ::waitpid(child, &status, 0) == child) {
        result.exitedNormally = WIFEXITED(status);
        result.exitStatus = result.exitedNormally ? WEXITSTATUS(status) : status;
    }
    return result;
}

CRunningChild::CRunningChild(const std::string& folder, const std::vector<std::string>& words)
{
    std::vector<std::string> copies = words;
    const std::vector<char*> argv = ArgumentVector(copies);
    m_pid = ::fork();
    if (m_pid == 0) {
        const int nothing = ::open("/dev/null", O_RDWR);
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(nothing, STDOUT_FILENO);
        ExecInFolder(folder, argv.data(), {});
    }
    m_ended = m_pid < 0;
}

CRunningChild::~CRunningChild()
{
    Kill();
}

bool CRunningChild::HasEnded()
{
    int status = 0;
    if (!m_ended && ::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_ended = true;
    }
    return m_ended;
}

bool CRunningChild::Kill()
{
    if (m_ended) {
        return m_killed;
    }
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_ended = true;
    m_killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return m_killed;
}
