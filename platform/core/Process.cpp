/*
 * Starts programs with posix_spawnp and leaves no one blocked on them afterwards. SpawnDetached
 * hands the new pid straight to a background waitpid thread. SpawnAndWatch ties the child's error
 * output to a pipe, then loops over reading it, asking whether the child has ended and waiting
 * briefly, until the end or the deadline. Whatever is left then, a running child or an open pipe,
 * passes to a detached thread that owns the pid or descriptor from there on.
 */
#include "platform/core/Process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

constexpr size_t kKeptErrorText = 4096;

// The result points into the strings of argv, so argv must stay alive and unchanged until the
// spawn call returns. The closing null marks the end of the array for posix_spawnp.
std::vector<char*> ArgumentVector(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return args;
}

// Collects the child when it ends, so no zombie is left behind.
void ReapInBackground(pid_t pid)
{
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// Reads and drops what still comes through the pipe, until every writer
// (the child and whatever it started) has closed it.
void DrainInBackground(int fd)
{
    std::thread([fd] {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        char buffer[1024];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EINTR))
                break;
        }
        ::close(fd);
    }).detach();
}

int ExitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A child ended by signal 9 reports 137, the value shells use.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 0;
}

} // namespace

int SpawnDetached(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return EINVAL;
    std::vector<char*> args = ArgumentVector(argv);
    pid_t pid = 0;
    const int err = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (err != 0)
        return err;
    ReapInBackground(pid);
    return 0;
}

int SpawnAndWatch(const std::vector<std::string>& argv, int waitMs, ProcessOutcome& outcome)
{
    outcome = ProcessOutcome();
    if (argv.empty())
        return EINVAL;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return errno;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy, so the child keeps only its error output, while both
    // original pipe ends close at exec.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    std::vector<char*> args = ArgumentVector(argv);
    pid_t pid = 0;
    const int err = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (err != 0) {
        ::close(fds[0]);
        return err;
    }
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    bool pipeOpen = true;
    auto readSome = [&] {
        char buffer[1024];
        for (;;) {
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n > 0) {
                // Text beyond the limit is read but dropped, so the child never stalls on a full
                // pipe: with 4000 bytes kept and 1024 read, room is 96.
                const size_t room = kKeptErrorText - std::min(kKeptErrorText, outcome.errors.size());
                outcome.errors.append(buffer, std::min(room, static_cast<size_t>(n)));
                continue;
            }
            if (n == 0)
                pipeOpen = false;
            if (n < 0 && errno == EINTR)
                continue;
            return;
        }
    };
    for (;;) {
        if (pipeOpen)
            readSome();
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // The child may have written between the last read and its end; this picks up that
            // remainder.
            readSome();
            outcome.ended = true;
            outcome.exitCode = ExitCodeOf(status);
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ReapInBackground(pid);
            break;
        }
        // Wake for output, or look again for the end a little later.
        pollfd p{fds[0], POLLIN, 0};
        // The cap of 20 ms makes the loop check for the child's end even when no output arrives to
        // wake poll.
        const int slice = static_cast<int>(std::min<long long>(left.count(), 20));
        if (pipeOpen)
            ::poll(&p, 1, slice);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(slice));
    }
    // The pipe can outlive the child when a program it started still holds the write end.
    if (pipeOpen)
        DrainInBackground(fds[0]);
    else
        ::close(fds[0]);
    return 0;
}

} // namespace platform
