#pragma once
// This process as the system sees it: the program file it runs, starting a program in its place
// (the restart after an update), and the system it runs on. Any thread may ask for the path; the framework starts a
// program in its place once, on the main thread, after the event loop has ended.

#include "base/error.h"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovi::os {

class Process {
public:
    virtual ~Process() = default;
    // The program file this process was started from; none when the system cannot tell. An update
    // renames a new file over that path, so ask before one can happen and keep the answer.
    virtual std::optional<std::filesystem::path> executable_path() const = 0;
    // Runs `program` with `arguments` in place of this process; `arguments` starts with the name
    // it runs under (argv[0]; empty: its path). On success the call does not return:
    //  - Linux replaces the process image (exec): same process id, and what is not marked
    //    close-on-exec stays open for the program;
    //  - Windows cannot replace a process: it starts the program as a new process with the
    //    arguments as its command line, then ends this process with exit code 0. Both run for a
    //    moment, so release what the new one needs (the single-instance claim) before calling.
    // The simulated desktop records the call and returns success. Otherwise it answers why not.
    virtual std::expected<void, tovi::Error> replace_with(std::filesystem::path const& program,
                                                          std::vector<std::string> const& arguments) = 0;
    // Whether replace_with could start `program`, asked while this process still runs: a restart
    // that cannot happen is then refused and said, instead of ending the program for good.
    //  - Linux: a regular file this user may execute that starts as a program or a script does
    //    ("\x7fELF" or "#!"), else what exec would answer ("<path>: Exec format error");
    //  - Windows: a file that exists and is not a folder (GetFileAttributesW); whether it runs is
    //    known only when CreateProcessW tries.
    // The simulated desktop answers success unless told otherwise. Errors read like replace_with's.
    virtual std::expected<void, tovi::Error> check_startable(std::filesystem::path const& program) const = 0;

    // The running system's version: "major.minor.build" from RtlGetVersion on Windows
    // ("10.0.22631"), the kernel release on Linux ("6.1.0-18-amd64"); empty when it cannot tell.
    virtual std::string system_version() const = 0;
    // This computer's name on the network (GetComputerNameExW with ComputerNameDnsHostname;
    // gethostname on Linux); none when the system does not tell.
    virtual std::optional<std::string> host_name() const = 0;
};

}  // namespace tovi::os
