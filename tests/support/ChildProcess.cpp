/*
 * Runs child programs for tests by fork and exec, waits for them with or without a limit, and
 * builds an X server and processor-hogging processes on top of that. StartProgram and
 * ProgramOutput both go through Launch, while BusyProcessor forks plain copies of the test that
 * never exec. A pid that was started has to be reaped by one of the waits, and the paths here that
 * kill a child reap it right after. Children ask the kernel for SIGKILL when their parent dies, so
 * a crashed test leaves none of them running.
 */
#include "tests/support/ChildProcess.h"

#include "tests/support/BusyMachine.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace {

void KeepOn(int cpu)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    ::sched_setaffinity(0, sizeof(one), &one);
}

// The program started; outFd >= 0 takes its standard output, and its errors
// are dropped then.
pid_t Launch(const std::vector<std::string>& args, int keepFd, int outFd, int cpu)
{
    // The pointers borrow the strings of args, and the null at the end is what execvp stops at.
    // The list is built before the fork, so the child has no memory to allocate.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Clearing the close-on-exec flag in the child alone lets this descriptor outlive the exec
        // there, while the test's own copy keeps its flag.
        if (keepFd >= 0)
            ::fcntl(keepFd, F_SETFD, 0);
        if (outFd >= 0) {
            ::dup2(outFd, STDOUT_FILENO);
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0)
                ::dup2(null, STDERR_FILENO);
        }
        // The processor mask is kept across exec and inherited by new threads, so setting it here
        // binds the whole program.
        if (cpu >= 0)
            KeepOn(cpu);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    // This is -1 when the fork failed. A program that cannot be executed still has a pid and shows
    // up later as exit code 127.
    return pid;
}

std::string FirstLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

pid_t StartProgram(const std::vector<std::string>& args, int keepFd, int cpu)
{
    return Launch(args, keepFd, -1, cpu);
}

int WaitForProgram(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    // An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int WaitForProgram(pid_t pid, int ms, std::string* stuck)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        int status = 0;
        // With WNOHANG the call gives 0 while the program runs, so the loop looks again every 10
        // ms until the limit.
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (got < 0 && errno != EINTR)
            return -1;
        if (std::chrono::steady_clock::now() >= end)
            break;
        ::usleep(10000);
    }
    std::string report = "the program " + std::to_string(pid) + " was still running after " +
                         std::to_string(ms / 1000) + " s";
    // Where each thread waits in the kernel, and what gdb shows of them.
    report += "; its threads:\n";
    // With an error code the iterator does not throw when the process directory cannot be opened;
    // the list of threads is then empty.
    std::error_code ec;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
        report += task.path().filename().string() + " " + FirstLine(task.path() / "comm") + " waits in " +
                  FirstLine(task.path() / "wchan") + "\n";
    // gdb has to attach while the program still lives, so the report is finished before the kill.
    if (OnPath("gdb"))
        report += ProgramOutput({"gdb", "-p", std::to_string(pid), "-batch", "-ex", "thread apply all bt 40"});
    std::fprintf(stderr, "%s\n", report.c_str());
    if (stuck)
        *stuck = report;
    ::kill(pid, SIGKILL);
    WaitForProgram(pid);
    return -2;
}

void EndProgram(pid_t pid, int ms)
{
    // kill takes 0 and negative pids as process groups or everything it may signal, so a program
    // that never started must stop here. XServer relies on this with its -1.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(RoomForABusyMachine(ms));
    int status = 0;
    for (;;) {
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got == pid || (got < 0 && errno != EINTR))
            return;
        if (std::chrono::steady_clock::now() >= end)
            break;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    WaitForProgram(pid);
}

std::string ProgramOutput(const std::vector<std::string>& args, int cpu, int* ended)
{
    int fds[2];
    if (ended)
        *ended = -1;
    if (args.empty() || ::pipe2(fds, O_CLOEXEC) != 0)
        return std::string();
    const pid_t pid = Launch(args, -1, fds[1], cpu);
    ::close(fds[1]);
    // The test's own write end is closed by now; otherwise read would never see the end of the
    // output.
    std::string out;
    char buffer[512];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof(buffer))) != 0;) {
        if (got < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        out.append(buffer, static_cast<size_t>(got));
    }
    ::close(fds[0]);
    // The wait comes after the output is drained, because a program blocked on a full pipe would
    // not end.
    const int code = pid > 0 ? WaitForProgram(pid) : -1;
    if (ended)
        *ended = code;
    return out;
}

bool OnPath(const std::string& program)
{
    std::istringstream dirs(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
    return false;
}

XServer::XServer()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    // The server gets the pipe's write end twice: as a number in its arguments, and as keepFd so
    // that it is still open after the exec.
    m_pid = StartProgram({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "800x600x24", "-nolisten", "tcp"},
                         fds[1]);
    ::close(fds[1]);
    // The server writes its display number once it takes connections; one
    // that has not after a minute is taken as stuck.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string number;
    for (char c = 0; c != '\n';) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd ready = {fds[0], POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (polled < 0 && errno == EINTR)
            continue;
        // A timeout, an error or a pipe closed early drops the digits read so far, so half a
        // number never passes for a display.
        if (polled <= 0 || ::read(fds[0], &c, 1) != 1) {
            number.clear();
            break;
        }
        if (c != '\n')
            number += c;
    }
    ::close(fds[0]);
    m_display = number;
    if (m_display.empty() && m_pid > 0) {
        std::fprintf(stderr, "Xvfb gave no display number\n");
        ::kill(m_pid, SIGKILL);
        WaitForProgram(m_pid);
        m_pid = -1;
    }
}

XServer::~XServer()
{
    EndProgram(m_pid);
}

BusyProcessor::BusyProcessor(int cpu, int nProcesses)
{
    for (int i = 0; i < nProcesses; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            KeepOn(cpu);
            // The empty asm counts as a side effect, so the compiler has to keep the endless loop.
            for (;;)
                asm volatile("" ::: "memory");
        }
        if (pid > 0)
            m_pids.push_back(pid);
    }
}

BusyProcessor::~BusyProcessor()
{
    for (pid_t pid : m_pids) {
        ::kill(pid, SIGKILL);
        WaitForProgram(pid);
    }
}

} // namespace testsupport
