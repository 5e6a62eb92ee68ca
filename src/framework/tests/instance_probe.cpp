// A tiny program for the single-instance test across processes: instance_probe <socket> [args...]
// Prints "setup" when its setup runs, "received <args as JSON> <cwd>" when a later launch hands
// over its arguments (and exits once one of them is "quit-first"), and "exit <code>" at the end.

#include "framework/app.h"
#include "framework/headless/headless_host.h"
#include "framework/plugins/single_instance.h"
#include "os/linux/instance_transport.h"

#include <algorithm>
#include <cstdio>

using namespace tovi::framework;

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::vector<std::string> args{argv[0]};
    for (int i = 2; i < argc; ++i)
        args.emplace_back(argv[i]);
    tovi::os::lnx::InstanceTransport transport;
    Builder builder;
    builder.args(args)
        .plugin(std::make_unique<plugins::SingleInstancePlugin>(
            [](AppHandle const& app, std::vector<std::string> const& received, std::string const& cwd) {
                std::printf("received %s %s\n", dump_json(Json(received)).c_str(), cwd.c_str());
                std::fflush(stdout);
                if (std::ranges::find(received, "quit-first") != received.end())
                    app.exit(0);
            },
            transport, argv[1]))
        .setup([](AppHandle const&) -> std::expected<void, tovi::Error> {
            std::printf("setup\n");
            std::fflush(stdout);
            return {};
        });
    auto app = builder.build(Context{}, std::make_unique<headless::HeadlessHost>());
    if (!app)
        return 2;
    int const code = app->run();
    std::printf("exit %d\n", code);
    return code;
}
