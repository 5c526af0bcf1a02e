// Sets an environment variable for the life of a scope, so that the
// programs a test starts inherit it, and removes it after.
#pragma once

#include <cstdlib>
#include <string>

class CScopedEnvironment {
public:
    CScopedEnvironment(const std::string& name, const std::string& value) : m_name(name)
    {
#ifdef _WIN32
        _putenv_s(m_name.c_str(), value.c_str());
#else
        setenv(m_name.c_str(), value.c_str(), 1);
#endif
    }
    ~CScopedEnvironment()
    {
#ifdef _WIN32
        _putenv_s(m_name.c_str(), "");
#else
        unsetenv(m_name.c_str());
#endif
    }
    CScopedEnvironment(const CScopedEnvironment&) = delete;
    CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

private:
    std::string m_name;
};
