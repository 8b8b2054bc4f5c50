// Points an environment variable somewhere for as long as it lives.
#pragma once

#include <cstdlib>
#include <string>

namespace testsupport {

// The constructor saves the variable's previous state and the destructor restores it, so objects
// nested on one name must end in reverse order.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_had = true;
            // Copied now, because the setenv below may invalidate the pointer from getenv.
            m_old = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_had)
            ::setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_old;
    // Tells an unset variable from one set to empty; m_old is empty for both.
    bool m_had = false;
};

} // namespace testsupport
