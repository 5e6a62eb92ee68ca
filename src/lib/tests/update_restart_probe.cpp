// A program that updates itself, for updater_process_test: it finds the release the manifest URL
// names, downloads and installs it over its own file, and restarts. Every step goes to the report
// file, so the test sees which program ran after the restart.
//   update_restart_probe <manifest url> <pubkey> <report file>

#include "framework/headless/headless_host.h"
#include "framework/plugins/process.h"
#include "framework/plugins/updater.h"
#include "framework/tests/test_app.h"
#include "lib/updater_http.h"
#include "os/linux/file_system.h"
#include "os/linux/process.h"

#include <fmt/format.h>

#include <fstream>
#include <iterator>

namespace {

using namespace tovi;
using framework::Json;
using framework::OrderedJson;

// Invokes from the main window and runs the loop until the answer comes; the answer's value, or
// none after writing its error to the report.
std::optional<OrderedJson> call(framework::headless::HeadlessHost& host, std::string const& command, Json args,
                                std::ofstream& report)
{
    auto& page = host.page("main");
    auto const reply = page.invoke_later(command, std::move(args));
    for (int i = 0; i < 300 && !page.answer(reply); ++i)
        host.wait_and_run(std::chrono::milliseconds(100));
    auto const answer = page.answer(reply);
    if (answer && (*answer)["ok"] == true)
        return (*answer)["value"];
    report << fmt::format("{} failed: {}\n", command, answer ? answer->dump() : "no answer") << std::flush;
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    std::filesystem::path const report_path = argv[3];
    std::ifstream earlier(report_path);
    bool const second_run =
        std::string(std::istreambuf_iterator<char>(earlier), {}).find("old program started") != std::string::npos;
    std::ofstream report(report_path, std::ios::app);
    if (second_run) {
        // The restart brought this very program back instead of the installed one.
        report << "old program started again\n";
        return 3;
    }
    report << "old program started\n" << std::flush;

    Executor executor(system_clock(), 2);
    api::http::HttpClient client(executor);
    os::lnx::Process process;
    os::lnx::FileSystem files;
    framework::Builder builder;
    builder.args({argv, argv + argc})
        .process(process)
        .plugin(std::make_unique<framework::plugins::UpdaterPlugin>(std::make_shared<UpdaterHttpClient>(client),
                                                                    report_path.parent_path() / "cache", files))
        .plugin(std::make_unique<framework::plugins::ProcessPlugin>());
    auto context = framework::test::test_context();
    context.version = "0.1.20";
    for (auto const* command :
         {"plugin:updater|check", "plugin:updater|download", "plugin:updater|install", "plugin:process|restart"})
        context.authority.allow(command, {{"*"}, std::nullopt});
    context.plugin_config["updater"] = {{"endpoints", {argv[1]}}, {"pubkey", argv[2]}};
    auto host = std::make_unique<framework::headless::HeadlessHost>();
    auto& loop = *host;
    auto app = builder.build(std::move(context), std::move(host));
    if (!app || app->start())
        return 4;
    loop.run_until_idle();

    auto const update = call(loop, "plugin:updater|check", Json::object(), report);
    if (!update || !update->is_object())
        return 1;
    auto const channel = loop.page("main").register_callback([](OrderedJson const&) {});
    auto const bytes = call(loop, "plugin:updater|download",
                            {{"onEvent", {{"__channel", channel}}}, {"rid", (*update)["rid"]}}, report);
    if (!bytes ||
        !call(loop, "plugin:updater|install", {{"updateRid", (*update)["rid"]}, {"bytesRid", *bytes}}, report))
        return 1;
    report << "installed\n" << std::flush;
    if (!call(loop, "plugin:process|restart", Json::object(), report))
        return 1;
    return app->finish();  // starts the program file again: the installed one
}
