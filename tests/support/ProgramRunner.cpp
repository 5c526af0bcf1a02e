#include "support/ProgramRunner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/ScratchDir.h"

const char* const kBannerLine = "Tintbrook v0.1, colour remap tables for 256-colour PCX images\n";

CommandResult RunExecutable(const std::string& executable, const std::string& folder,
                            const std::vector<std::string>& args)
{
    std::vector<std::string> words{executable};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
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
    std::string output;
    char buffer[65536];
    ssize_t got = 0;
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

CommandResult RunChecker(const std::string& folder, const std::vector<std::string>& args)
{
    return RunExecutable(TINTBROOK_CHECK_EXE, folder, args);
}

std::string RunProgram(const std::string& folder, const std::vector<std::string>& args)
{
    const CommandResult result = RunExecutable(TINTBROOK_EXE, folder, args);
    EXPECT_EQ(result.status, 0) << "exit status of the program";
    return result.output;
}

void CheckE2eCase(const E2eCase& c)
{
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    for (const auto& [name, content] : c.inputs) {
        dir.Write(name, content);
    }
    const std::string output = RunProgram(dir.Path(), c.args);
    EXPECT_EQ(output, kBannerLine + c.expectedOutput);

    std::map<std::string, std::string> expectedFiles = c.inputs;
    for (const auto& [name, content] : c.expectedWritten) {
        expectedFiles[name] = content;
    }
    const std::map<std::string, std::string> files = dir.Files();
    for (const auto& [name, content] : expectedFiles) {
        const auto found = files.find(name);
        if (found == files.end()) {
            ADD_FAILURE() << "missing file " << name;
        } else {
            EXPECT_EQ(found->second, content) << "content of " << name;
        }
    }
    for (const auto& [name, content] : files) {
        EXPECT_TRUE(expectedFiles.count(name) != 0) << "unexpected file " << name;
    }
}
