#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "breval-test-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_path = tmpl;
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::file(const std::string& name) const
{
    return m_path + "/" + name;
}

IsolatedProfile::IsolatedProfile()
{
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
        m_saved = old;
        m_hadSaved = true;
    }
    ::setenv("XDG_CONFIG_HOME", m_dir.path().c_str(), 1);
}

IsolatedProfile::~IsolatedProfile()
{
    if (m_hadSaved)
        ::setenv("XDG_CONFIG_HOME", m_saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace testsupport
