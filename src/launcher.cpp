// What users and the desktop start. It decides whether this launch is the first instance before
// any library of the program is loaded: a later launch hands over and ends here. The first
// instance becomes the program proper ("tovi-app" beside this file), which takes the claim over.

#include "framework/plugins/instance_claim.h"
#include "lib/app_context.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

int main(int argc, char** argv)
{
    namespace plugins = tovi::framework::plugins;
    std::error_code error;
    auto const self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        std::fprintf(stderr, "Tovi cannot find its own program file: %s\n", error.message().c_str());
        return 1;
    }
    if (auto const socket = plugins::default_instance_socket(std::string(tovi::app_identifier))) {
        auto outcome =
            plugins::claim_or_hand_over(*socket, {argv, argv + argc}, std::filesystem::current_path(error).string());
        if (auto const* handed = std::get_if<plugins::HandedOver>(&outcome))
            return handed->exit_code;
        auto& claim = std::get<plugins::InstanceClaim>(outcome);
        if (!claim.pass_across_exec())
            claim.release();  // the program then claims for itself
    }
    // Desktop entries (start at login, link schemes) name this launcher, not the program proper.
    ::setenv("TOVI_LAUNCHER", self.c_str(), 1);
    auto const program = self.parent_path() / "tovi-app";
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "Tovi cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}
