#include "os/linux/process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>
#include <system_error>

namespace tovi::os::lnx {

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

std::expected<void, tovi::Error> Process::check_startable(std::filesystem::path const& program) const
{
    auto const refused = [&](int error) {
        return std::unexpected(tovi::Error{program.string() + ": " + std::generic_category().message(error)});
    };
    struct stat status {};
    if (::stat(program.c_str(), &status) != 0)
        return refused(errno);
    // exec answers permission denied for a folder or a device as for a file without the x bit.
    if (!S_ISREG(status.st_mode) || ::access(program.c_str(), X_OK) != 0)
        return refused(EACCES);
    int const file = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return refused(errno);
    std::array<char, 4> start{};
    auto const got = ::read(file, start.data(), start.size());
    ::close(file);
    auto const head = std::string_view(start.data(), got > 0 ? static_cast<std::size_t>(got) : 0);
    if (!head.starts_with("\177ELF") && !head.starts_with("#!"))
        return refused(ENOEXEC);
    return {};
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

}  // namespace tovi::os::lnx
