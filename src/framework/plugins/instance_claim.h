#pragma once
// Who is the first instance, decided before anything heavy is built, over the system's instance
// transport (os/instance_transport.h): the first launch claims; a later one hands its arguments
// and working directory to the first instance (launch_message.h) and waits for its answer. Runs on
// the calling thread: the launcher's and the program's main, or the single-instance plugin's start.

#include "framework/failure_sink.h"
#include "framework/plugins/launch_message.h"
#include "os/instance_transport.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace tovi::framework::plugins {

// How long a launch waits for the first instance's answer: its main thread takes the launch, which
// a busy moment may delay.
inline constexpr std::chrono::milliseconds acknowledge_wait = std::chrono::seconds(10);
// How long a first instance that holds the claim but does not listen yet is given to start.
inline constexpr std::chrono::milliseconds listen_wait = std::chrono::seconds(5);
// How long the first instance waits on a connected launch that has not finished its message: a
// peer that connects and says nothing must not stall the next launch.
inline constexpr std::chrono::milliseconds launch_silence_limit = std::chrono::seconds(1);

// This process is the first instance; without a claim it runs alone (the report said why).
struct FirstInstance {
    std::unique_ptr<os::InstanceClaim> claim;
};

// Another instance runs: this launch was handed to it (exit code 0) or not (non-zero, after a
// report saying why).
struct HandedOver {
    int exit_code = 0;
};

// Claims the first instance at `place`, or hands `args` and `cwd` to the one that holds it.
// `report` hears why the program runs alone or why the launch was not taken.
std::variant<FirstInstance, HandedOver> claim_or_hand_over(os::InstanceTransport& transport,
                                                           std::filesystem::path const& place,
                                                           std::vector<std::string> const& args, std::string const& cwd,
                                                           FailureSink const& report);

}  // namespace tovi::framework::plugins
