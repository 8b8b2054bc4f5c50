// Runs the store probe (tests/store/probe) or a copy of it as a separate
// process, with its standard input and output joined to the test.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace storetest {

inline std::string ProbePath()
{
    return STORE_PROBE_PATH;
}

class ProbeProcess {
public:
    ProbeProcess(const std::string& program, const std::vector<std::string>& args)
    {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_toChild = ::fdopen(in[1], "w");
        m_fromChild = ::fdopen(out[0], "r");
    }
    ~ProbeProcess()
    {
        if (m_toChild)
            std::fclose(m_toChild);
        Wait();
        if (m_fromChild)
            std::fclose(m_fromChild);
    }
    ProbeProcess(const ProbeProcess&) = delete;
    ProbeProcess& operator=(const ProbeProcess&) = delete;

    // Sends one command line and returns the answer line ("" when the probe
    // ended). Message lines that come first are kept in messages.
    std::string Ask(const std::string& command)
    {
        if (!m_toChild)
            return "";
        std::fprintf(m_toChild, "%s\n", command.c_str());
        std::fflush(m_toChild);
        for (;;) {
            std::string line = ReadLine();
            if (line.rfind("message: ", 0) == 0) {
                messages.push_back(line.substr(9));
                continue;
            }
            return line;
        }
    }
    // Everything the probe writes until it ends.
    std::string ReadAll()
    {
        if (m_toChild) {
            std::fclose(m_toChild);
            m_toChild = nullptr;
        }
        std::string all;
        char buf[4096];
        size_t n;
        while (m_fromChild && (n = std::fread(buf, 1, sizeof buf, m_fromChild)) > 0)
            all.append(buf, n);
        return all;
    }
    int Wait()
    {
        if (m_pid > 0) {
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
            m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return m_exit;
    }

    std::vector<std::string> messages;

private:
    std::string ReadLine()
    {
        std::string line;
        int c;
        while (m_fromChild && (c = std::fgetc(m_fromChild)) != EOF && c != '\n')
            line += static_cast<char>(c);
        return line;
    }

    pid_t m_pid = -1;
    int m_exit = -1;
    FILE* m_toChild = nullptr;
    FILE* m_fromChild = nullptr;
};

// Runs a program to its end and returns what it wrote.
inline std::string RunProbe(const std::string& program, const std::vector<std::string>& args, int* pExit = nullptr)
{
    ProbeProcess p(program, args);
    std::string out = p.ReadAll();
    int code = p.Wait();
    if (pExit)
        *pExit = code;
    return out;
}

} // namespace storetest
