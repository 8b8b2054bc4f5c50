// Runs one test of the running test program again, in a copy of the program
// placed in a folder of the test's own, with chosen files beside it: for
// tests of what a program finds beside itself (its modules) and of what it
// does when one of them is missing or broken.
#pragma once

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace testsupport {

struct ProgramCopyRun {
    std::string output; // standard output and error
    int exitCode = -1;  // -1: it did not end normally (a crash)
};

// Puts a copy of this program into dir (a hard link where it can), writes
// the files beside it (name, content), and runs the one test named by
// testFilter in it.
inline ProgramCopyRun RunTestInProgramCopy(const std::string& dir, const std::string& testFilter,
                                           const std::vector<std::pair<std::string, std::string>>& filesBeside = {})
{
    ProgramCopyRun run;
    std::array<char, 4096> self{};
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n <= 0)
        return run;
    const std::string copy = dir + "/test-program";
    if (::link(self.data(), copy.c_str()) != 0) {
        std::ifstream in(self.data(), std::ios::binary);
        std::ofstream out(copy, std::ios::binary);
        out << in.rdbuf();
        out.close();
        ::chmod(copy.c_str(), 0755);
    }
    for (const auto& [name, content] : filesBeside)
        std::ofstream(dir + "/" + name, std::ios::binary) << content;
    const std::string command = "'" + copy + "' '--gtest_filter=" + testFilter + "' 2>&1";
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 512> buffer;
        while (std::fgets(buffer.data(), buffer.size(), pipe))
            run.output += buffer.data();
        const int status = ::pclose(pipe);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

} // namespace testsupport
