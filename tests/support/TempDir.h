// A fresh temporary folder for one test, emptied when the object goes away
// and removed when the process ends (however it ends: a return from main,
// exit, abort, a signal, a death test's child; a sweeper process started
// before main removes the folders once the process and the copies of it
// that fork made have all ended). Only the folder the object made is
// removed, never through a link: a path that no longer leads to that very
// folder is left alone.
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

class TempDir {
public:
    // How long the folder lives: as long as the object, or until the
    // process ends (for a folder the program may still write in as it
    // exits, such as the profile it saves from its exit handlers).
    enum class Lifetime { Object, Process };

    explicit TempDir(Lifetime lifetime = Lifetime::Object);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // path() + "/" + name
    std::string file(const std::string& name) const;

private:
    std::string m_path;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    bool m_swept = false; // the sweeper removes it when the process ends
    Lifetime m_lifetime;
};

// Removes the folder at path with everything in it (or only what is in it,
// keepFolder), if it is still the folder with this device and inode number
// (not a link, not another folder put in its place); links inside are
// removed, never followed.
bool RemoveOwnFolder(const std::string& path, dev_t device, ino_t inode, bool keepFolder = false);

// Points HOME and the XDG folders (profile, data, state, cache, runtime) at
// folders made in dir, for the whole test program: the test programs' main
// functions do it first, so that no test reads or writes the user's own.
void IsolateHome(const TempDir& dir);

// Points XDG_CONFIG_HOME at a fresh folder for as long as it lives, so that
// the profile a test writes never touches the user's.
class IsolatedProfile {
public:
    IsolatedProfile();
    ~IsolatedProfile();
    const std::string& path() const { return m_dir.path(); }

private:
    TempDir m_dir;
    std::string m_saved;
    bool m_hadSaved = false;
};

} // namespace testsupport
