/*
 * Runs programs for tests by fork and execv: the child rewires its standard streams and enters its
 * folder before execv replaces it, while the parent keeps the pid. The two run functions read the
 * child's output to its end first and then wait for it, filling in a result. The class returns
 * right after the fork instead and remembers whether its child was already waited for, since a pid
 * must not be used after that.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The pointers lead into the strings of `words`, which must therefore outlive the result and stay
// unchanged. {"a", "b"} gives three entries, the last the null that execv needs to find the end.
std::vector<char*> ArgumentVector(std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    return argv;
}

// A read error ends the text just as end of file does, keeping what came before it; reading from a
// terminal relies on this.
std::string ReadAll(int fd)
{
    std::string text;
    char buffer[65536];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// Without a started child this does nothing, as waitpid on -1 would wait for any child. An exit
// with 3 gives status 3; an end by a signal leaves the raw wait status.
void WaitFor(pid_t child, ChildResult& result)
{
    int status = 0;
    if (result.started && ::waitpid(child, &status, 0) == child) {
        result.exitedNormally = WIFEXITED(status);
        result.exitStatus = result.exitedNormally ? WEXITSTATUS(status) : status;
    }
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
    // The group goes first: once setuid has given up root, setgid would be refused.
    if (options.user && (::setgid(static_cast<gid_t>(*options.user)) != 0 ||
                         ::setuid(static_cast<uid_t>(*options.user)) != 0)) {
        ::_exit(126);
    }
    // A relative `argv[0]` is looked up from the new folder. Failure here shows as exit status 127
    // with `started` still true, because the fork succeeded.
    if (::chdir(folder.c_str()) == 0) {
        ::execv(argv[0], argv);
    }
    ::_exit(127);
}

}  // namespace

// Standard error goes to an unnamed temporary file rather than a second
// pipe, so that a child that fills one stream never waits on the other.
ChildResult RunChildProcess(const std::string& folder, const std::vector<std::string>& words,
                            const ChildOptions& options)
{
    // Built before the fork, so that the child need not allocate memory.
    std::vector<std::string> copies = words;
    const std::vector<char*> argv = ArgumentVector(copies);

    ChildResult result;
    std::FILE* errors = std::tmpfile();
    if (errors == nullptr) {
        result.startError = std::string("tmpfile failed: ") + std::strerror(errno);
        return result;
    }
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        result.startError = std::string("pipe failed: ") + std::strerror(errno);
        return result;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::dup2(::fileno(errors), STDERR_FILENO);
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
    // Reading comes before waiting: a child that fills the pipe blocks until someone reads, and
    // would never end.
    result.output = ReadAll(pipeEnds[0]);
    ::close(pipeEnds[0]);
    WaitFor(child, result);
    ::lseek(::fileno(errors), 0, SEEK_SET);
    // Parent and child share one file offset, so without the rewind reading would begin behind the
    // child's last byte.
    result.errorOutput = ReadAll(::fileno(errors));
    std::fclose(errors);
    return result;
}

ChildResult RunChildWithTerminal(const std::string& folder, const std::vector<std::string>& words)
{
    std::vector<std::string> copies = words;
    std::vector<char*> argv = ArgumentVector(copies);

    ChildResult result;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        result.startError = std::string("no pseudo-terminal: ") + std::strerror(errno);
        return result;
    }
    const std::string slaveName = ::ptsname(master);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const int slave = ::open(slaveName.c_str(), O_RDWR);
        const int nothing = ::open("/dev/null", O_RDWR);
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(nothing, STDOUT_FILENO);
        ::dup2(slave, STDERR_FILENO);
        ::close(master);
        if (::chdir(folder.c_str()) == 0) {
            ::execv(argv[0], argv.data());
        }
        ::_exit(127);
    }
    result.started = child > 0;
    if (!result.started) {
        result.startError = std::string("fork failed: ") + std::strerror(errno);
    }
    // Reading ends with EIO once the child, the terminal's last user, ends.
    result.output = ReadAll(master);
    ::close(master);
    WaitFor(child, result);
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
    // A failed fork counts as ended, which keeps -1 away from kill and waitpid, where it means
    // more than one process.
    m_ended = m_pid < 0;
}

CRunningChild::~CRunningChild()
{
    Kill();
}

bool CRunningChild::HasEnded()
{
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child runs.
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
    // The wait status decides, as the child may have exited by itself just before the signal.
    m_killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return m_killed;
}
