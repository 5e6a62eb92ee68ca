#pragma once
// A temporary home folder and an environment that points the XDG variables into it, removed when
// the test ends; the process's own environment is never touched.

#include "os/linux/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace tovi::os::lnx::test {

class TempHome {
public:
    TempHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tovi-home-XXXXXX").string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        m_path = pattern;
        variables["HOME"] = m_path.string();
    }
    ~TempHome()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    std::filesystem::path const& path() const { return m_path; }
    Environment environment() const
    {
        return [this](char const* name) -> std::optional<std::string> {
            if (auto found = variables.find(name); found != variables.end())
                return found->second;
            return std::nullopt;
        };
    }

    std::map<std::string, std::string> variables;

private:
    std::filesystem::path m_path;
};

}  // namespace tovi::os::lnx::test
