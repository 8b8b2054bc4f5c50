// A peer server for the communication tests: one of the Python scripts of
// peers/ started on a free loopback port. The script prints "PORT <n>" once
// it listens; the peer is stopped by its process id when the object goes.
// The communication benchmarks start their peers with it too.
#pragma once

#include "tests/support/BusyMachine.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace commstest {

inline std::string PeersDir()
{
    return COMMS_PEERS_DIR;
}

class PeerProcess {
public:
    // script: a file name in peers/; args follow it.
    PeerProcess(const std::string& script, const std::vector<std::string>& args)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::close(fds[1]);
            std::vector<std::string> all = {"/usr/bin/python3", PeersDir() + "/" + script};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& a : all)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        m_out = fds[0];
        // Wait (bounded, with room for a busy machine) for the port line.
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{m_out, POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0)
                continue;
            char c;
            if (::read(m_out, &c, 1) != 1)
                break;
            if (c == '\n') {
                if (line.rfind("PORT ", 0) == 0) {
                    m_port = std::stoi(line.substr(5));
                    break;
                }
                line.clear();
            } else {
                line += c;
            }
        }
    }
    ~PeerProcess() { Stop(); }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    int port() const { return m_port; }
    bool ok() const { return m_port > 0; }
    void Stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
        if (m_out >= 0) {
            ::close(m_out);
            m_out = -1;
        }
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_port = 0;
};

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteAll(const std::string& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary);
    out << data;
}

// Runs a Python snippet with argv[1..]; its standard output.
inline std::string RunPython(const std::string& code, const std::vector<std::string>& args = {})
{
    std::string cmd = "/usr/bin/python3 -c '" + code + "'";
    for (const auto& a : args)
        cmd += " '" + a + "'";
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (p == nullptr)
        return out;
    char buf[4096];
    size_t n;
    while ((n = ::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    ::pclose(p);
    return out;
}

// Waits (bounded, longer on a busy machine) until a file exists.
inline bool WaitForFile(const std::string& path, int seconds = 10)
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::RoomForABusyMachine(seconds * 1000));
    while (std::chrono::steady_clock::now() < deadline) {
        if (::access(path.c_str(), F_OK) == 0)
            return true;
        ::usleep(20000);
    }
    return false;
}

} // namespace commstest
