#pragma once
// One instance per user: which launch is the first instance, and the line over which a later launch
// hands itself to it. This only moves bytes between two processes of the same user; what is sent,
// how long to wait and what the answers say belong to the framework's single-instance plugin.
// A place names where the instances meet (on Linux a socket path in a folder only the user can
// enter). Any thread may call the transport; a claim is served from one thread at a time.

#include "base/error.h"

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tovi::os {

// A later launch's message as the first instance received it. The sender waits for the answer.
class ForwardedLaunch {
public:
    enum class Received {
        Complete,    // the sender ended its message
        TooLarge,    // more than the limit arrived; reading stopped there
        Incomplete,  // the sender went silent, or the line broke, before it ended its message
    };
    virtual ~ForwardedLaunch() = default;
    virtual Received received() const = 0;
    virtual std::string const& message() const = 0;
    // Sends `text` back, once. Destroyed without an answer, the launch learns nothing was taken.
    virtual void answer(std::string_view text) = 0;
};

// Held by the first instance for its whole life; destroying it stops listening and gives the
// claim up, so that the next launch can become the first instance.
class InstanceClaim {
public:
    virtual ~InstanceClaim() = default;
    virtual std::filesystem::path const& place() const = 0;
    // False: the claim is held but no later launch can reach this one (the program runs alone).
    virtual bool listening() const = 0;
    // Blocks until a launch of the same user has sent its message (at most `limit` bytes; a
    // sender silent for `silence` is Incomplete) and answers it; none once stop_serving() was
    // called or when the claim does not listen.
    virtual std::unique_ptr<ForwardedLaunch> next_launch(std::size_t limit, std::chrono::milliseconds silence) = 0;
    // Any thread: next_launch() returns none, now and from then on.
    virtual void stop_serving() = 0;
    // Leaves the claim to the program this process is about to become (Process::replace_with): it
    // survives the replacement and the program takes it with inherited_claim(). False when it
    // cannot be passed; the claim is then unchanged.
    virtual bool pass_on() = 0;
};

// A later launch's line to the first instance.
class InstanceLink {
public:
    enum class Failure { NotSent, NoAnswer };
    virtual ~InstanceLink() = default;
    // Sends the whole message and ends it, then waits up to `wait` for the first instance's answer
    // (read until the first instance ends it; more than 4 KiB is no answer).
    virtual std::expected<std::string, Failure> exchange(std::string_view message, std::chrono::milliseconds wait) = 0;
};

// One attempt at the claim: this process is now the first instance, another process holds the
// claim, or no claim can be made here (why, in a few words).
struct ClaimHeldElsewhere {};
using ClaimAttempt = std::variant<std::unique_ptr<InstanceClaim>, ClaimHeldElsewhere, tovi::Error>;

class InstanceTransport {
public:
    virtual ~InstanceTransport() = default;
    // The user's own place for the program `identifier`; none when no private one can be had.
    virtual std::optional<std::filesystem::path> default_place(std::string_view identifier) = 0;
    // Never waits: launches at the same moment end with exactly one claim.
    virtual ClaimAttempt claim(std::filesystem::path const& place) = 0;
    // A line to the first instance at `place`; none while nobody listens there (it may be starting).
    virtual std::unique_ptr<InstanceLink> connect(std::filesystem::path const& place) = 0;
    // The claim the program that became this one passed on (InstanceClaim::pass_on), taken once.
    virtual std::unique_ptr<InstanceClaim> inherited_claim() = 0;
};

}  // namespace tovi::os
