#include "os/linux/process.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace os::lnx {

std::optional<std::filesystem::path> Process::executable_path() const
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    return path;
}

std::expected<void, tovi::Error> Process::replace_with(std::filesystem::path const& program,
                                                       std::vector<std::string> const& arguments)
{
    std::vector<char*> argv;
    for (auto const& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    if (argv.empty())
        argv.push_back(const_cast<char*>(program.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    return std::unexpected(tovi::Error{program.string() + ": " + std::generic_category().message(errno)});
}

std::string Process::system_version() const
{
    struct utsname names {};
    return ::uname(&names) == 0 ? std::string(names.release) : std::string();
}

std::optional<std::string> Process::host_name() const
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return std::nullopt;
    return std::string(name);
}

}  // namespace os::lnx
