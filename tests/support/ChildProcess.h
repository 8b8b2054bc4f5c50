// Programs a test starts: the test program itself with other arguments, an
// X server of the test's own, processes that keep a processor busy.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

// A program with its standard streams joined to the test's; it is ended with
// the test (or when the test dies). keepFd stays open in it; cpu >= 0 keeps
// it, and every thread it starts, on that processor.
pid_t StartProgram(const std::vector<std::string>& args, int keepFd = -1, int cpu = -1);

// How the program ended: its exit code, or 128 + the signal that ended it.
int WaitForProgram(pid_t pid);

// How long a run of test cases in a program of their own (this test
// program started again, on an X server of the test's own, say) may take
// before it is taken as stuck: such a run takes seconds, a minute on a
// busy machine, and a stuck one is told well before the test runner's
// limit of 300 s ends the test without a word on where it stood.
constexpr int kTestRunLimitMs = 150000;

// Waits at most ms for the program to end: how it ended, as above; or -2
// when it was still running, after it has been killed. What each of its
// threads was doing then (as gdb shows it, when installed) goes to the
// standard error and to *stuck.
int WaitForProgram(pid_t pid, int ms, std::string* stuck = nullptr);

// Asks the program to end (SIGTERM) and waits for it; one still running
// after ms (more on a busy machine) is killed.
void EndProgram(pid_t pid, int ms = 10000);

// Runs the program to its end and gives back what it printed on its
// standard output (its errors are dropped); cpu as for StartProgram. How it
// ended goes to *ended when given (as WaitForProgram says it).
std::string ProgramOutput(const std::vector<std::string>& args, int cpu = -1, int* ended = nullptr);

bool OnPath(const std::string& program);

// An X server of the test's own, on the first free display.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", empty when the server did not start.
    std::string display() const { return m_display.empty() ? std::string() : ":" + m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// Processes that never rest, on one processor, for as long as it lives: a
// machine short of processor time for whatever else runs there.
class BusyProcessor {
public:
    BusyProcessor(int cpu, int nProcesses);
    ~BusyProcessor();
    BusyProcessor(const BusyProcessor&) = delete;
    BusyProcessor& operator=(const BusyProcessor&) = delete;

private:
    std::vector<pid_t> m_pids;
};

} // namespace testsupport
