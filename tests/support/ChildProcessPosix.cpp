#include "support/ChildProcess.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

ChildResult RunChildProcess(const std::string& folder, const std::vector<std::string>& words)
{
    std::vector<std::string> copies = words;
    std::vector<char*> argv;
    for (std::string& word : copies) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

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
        if (::chdir(folder.c_str()) == 0) {
            ::execv(argv[0], argv.data());
        }
        ::_exit(127);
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
