// What users and the desktop start. It decides whether this launch is the first instance before
// any library of the program is loaded: a later launch hands over and ends here. The first
// instance becomes the program proper ("tovi-app" beside this file), which takes the claim over.

#include "framework/plugins/instance_claim.h"
#include "lib/app_context.h"
#include "os/linux/instance_transport.h"
#include "os/linux/process.h"

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    namespace plugins = tovi::framework::plugins;
    // There is no log yet: all the launcher has to say goes to standard error.
    auto const& say = tovi::framework::report_to_stderr;
    tovi::os::lnx::Process process;
    auto const self = process.executable_path();
    if (!self) {
        say("Tovi cannot find its own program file");
        return 1;
    }
    std::vector<std::string> const arguments{argv, argv + argc};
    tovi::os::lnx::InstanceTransport transport;
    // Lives until the exec below: released earlier, the claim would not survive into the program.
    plugins::FirstInstance first;
    if (auto const place = transport.default_place(tovi::app_identifier)) {
        std::error_code error;
        auto outcome = plugins::claim_or_hand_over(transport, *place, arguments,
                                                   std::filesystem::current_path(error).string(), say);
        if (auto const* handed = std::get_if<plugins::HandedOver>(&outcome))
            return handed->exit_code;
        first = std::move(std::get<plugins::FirstInstance>(outcome));
        if (first.claim && !first.claim->pass_on())
            first.claim.reset();  // the program then claims for itself
    }
    // Desktop entries (start at login, link schemes) name this launcher, not the program proper.
    ::setenv("TOVI_LAUNCHER", self->c_str(), 1);
    auto const program = self->parent_path() / "tovi-app";
    auto const started = process.replace_with(program, arguments);
    say(fmt::format("Tovi cannot start {}", started.error().text()));
    return 1;
}
