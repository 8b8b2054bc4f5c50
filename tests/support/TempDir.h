// A fresh temporary folder for one test, removed with everything in it when
// the object goes away.
#pragma once

#include <string>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // path() + "/" + name
    std::string file(const std::string& name) const;

private:
    std::string m_path;
};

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
