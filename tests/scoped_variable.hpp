// SPDX-License-Identifier: MIT
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// An environment variable set for a scope (null: unset), and put back as it
// was at its end. Programs the test starts inherit it.
class scoped_variable {
public:
    explicit scoped_variable(const char* name) : name_(name)
    {
        if (const char* before = std::getenv(name)) before_ = before;
    }
    ~scoped_variable() { set(before_ ? before_->c_str() : nullptr); }
    scoped_variable(const scoped_variable&) = delete;
    scoped_variable& operator=(const scoped_variable&) = delete;

    void set(const char* value) const
    {
#if defined(_WIN32)
        _putenv_s(name_.c_str(), value == nullptr ? "" : value);  // "" removes it
#else
        if (value == nullptr)
            unsetenv(name_.c_str());
        else
            setenv(name_.c_str(), value, 1);
#endif
    }

private:
    std::string name_;
    std::optional<std::string> before_;
};
