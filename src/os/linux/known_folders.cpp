#include "os/linux/known_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace tovi::os::lnx {
namespace {

std::optional<std::filesystem::path> home_from_password_database()
{
    if (passwd const* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return std::filesystem::path(entry->pw_dir);
    return std::nullopt;
}

}  // namespace

KnownFolders::KnownFolders() : KnownFolders(process_environment) {}

KnownFolders::KnownFolders(Environment environment) : m_environment(std::move(environment)) {}

// The XDG rules ignore relative paths in these variables.
std::optional<std::filesystem::path> KnownFolders::absolute_variable(char const* name) const
{
    auto value = m_environment(name);
    if (!value || value->empty() || (*value)[0] != '/')
        return std::nullopt;
    return std::filesystem::path(*value);
}

std::optional<std::filesystem::path> KnownFolders::folder(KnownFolder which) const
{
    auto const home = [&] {
        auto from_environment = absolute_variable("HOME");
        return from_environment ? from_environment : home_from_password_database();
    };
    switch (which) {
    case KnownFolder::LocalAppData:
        if (auto data_home = absolute_variable("XDG_DATA_HOME"))
            return data_home;
        if (auto profile = home())
            return *profile / ".local" / "share";
        return std::nullopt;
    case KnownFolder::Profile: return home();
    case KnownFolder::Temp:
        if (auto temp = absolute_variable("TMPDIR"))
            return temp;
        return std::filesystem::path("/tmp");
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> KnownFolders::working_directory() const
{
    std::error_code error;
    auto path = std::filesystem::current_path(error);
    if (error)
        return std::nullopt;
    return path;
}

}  // namespace tovi::os::lnx
