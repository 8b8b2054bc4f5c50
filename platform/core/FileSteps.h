// The steps by which a file takes another's place (made under a name of its
// own, renamed over the other), for a watcher that wants to see them: a test
// that stops the program between any two of them. The program installs
// none; without a watcher nothing is called.
#pragma once

#include <functional>
#include <string>

namespace platform {

enum class FileStep {
    Made,      // a file was made under a fresh name beside another
    Replacing, // a file is about to be renamed over the path
    Replaced,  // it has been
};

using FileStepWatcher = std::function<void(FileStep step, const std::string& nativePath)>;

// Installs the watcher; returns the one before it.
FileStepWatcher WatchFileSteps(FileStepWatcher watcher);
// Called at each step with the path it concerns.
void TellFileStep(FileStep step, const std::string& nativePath);

// Each call that changes a file on the disk, just before it is made: for a
// test that ends the program between any two of them and looks at what the
// disk holds then. Without a watcher nothing is called.
enum class FileCall {
    Write,  // bytes written into a file
    Sync,   // a file's bytes sent to the disk
    Resize, // a file's length set
    Create, // a file opened with creation
    Rename, // a file renamed over another
    Remove, // a file removed
    Link,   // a file given a second name
};
using FileCallWatcher = std::function<void(FileCall call, const std::string& path)>;
FileCallWatcher WatchFileCalls(FileCallWatcher watcher);
void TellFileCall(FileCall call, const char* path);

} // namespace platform
