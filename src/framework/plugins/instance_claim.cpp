#include "framework/plugins/instance_claim.h"

#include <fmt/format.h>

#include <thread>

namespace tovi::framework::plugins {

namespace {

HandedOver refused(FailureSink const& report, std::string_view why)
{
    report(fmt::format("Another instance is running and did not take this launch: {}", why));
    return {1};
}

HandedOver hand_over(os::InstanceLink& link, std::string const& message, FailureSink const& report)
{
    auto const answer = link.exchange(message, acknowledge_wait);
    if (!answer)
        return refused(report, answer.error() == os::InstanceLink::Failure::NotSent
                                   ? "the launch could not be sent"
                                   : "it did not acknowledge the launch");
    if (*answer == launch_taken)
        return {0};
    std::string_view why = *answer;
    if (why.starts_with(launch_refused))
        why.remove_prefix(launch_refused.size());
    return refused(report, why);
}

}  // namespace

std::variant<FirstInstance, HandedOver> claim_or_hand_over(os::InstanceTransport& transport,
                                                           std::filesystem::path const& place,
                                                           std::vector<std::string> const& args, std::string const& cwd,
                                                           FailureSink const& report)
{
    auto const deadline = std::chrono::steady_clock::now() + listen_wait;
    for (;;) {
        auto attempt = transport.claim(place);
        if (auto* claim = std::get_if<std::unique_ptr<os::InstanceClaim>>(&attempt)) {
            if (!(*claim)->listening())
                report("single instance: cannot listen on the instance socket; running alone");
            return FirstInstance{std::move(*claim)};
        }
        if (auto const* failure = std::get_if<Error>(&attempt)) {
            report(fmt::format("single instance: {}; running alone", failure->text()));
            return FirstInstance{};
        }

        // Another process holds the claim: hand the launch to it once it listens.
        if (auto link = transport.connect(place)) {
            auto const message = launch_message({args, cwd});
            if (message.size() > launch_message_limit)
                return refused(report, fmt::format("its arguments take {} bytes, over the limit of {} bytes (1 MiB)",
                                                   message.size(), launch_message_limit));
            return hand_over(*link, message, report);
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return refused(report, "it does not listen on its socket");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace tovi::framework::plugins
