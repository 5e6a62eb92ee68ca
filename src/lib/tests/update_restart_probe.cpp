// A program that updates itself, for updater_process_test: it finds the release the manifest URL
// names, downloads and installs it over its own file, and restarts. Every step goes to the report
// file, so the test sees which program ran after the restart. The new version is this same program
// with `new_version_marker` appended to its file, which only says that it ran.
//   update_restart_probe <manifest url> <pubkey> <report file>

#include "framework/headless/headless_host.h"
#include "framework/plugins/process.h"
#include "framework/plugins/updater.h"
#include "framework/tests/test_app.h"
#include "lib/updater_http.h"
#include "os/linux/file_system.h"
#include "os/linux/process.h"

#include <fmt/format.h>

#include <chrono>
#include <fstream>
#include <iterator>

namespace {

// Ends the file of the probe's new version.
constexpr std::string_view update_restart_probe_marker = "\ntovi update probe: new version\n";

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
    // Each download event wakes the loop: wait by the clock, not by turns.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!page.answer(reply) && std::chrono::steady_clock::now() < deadline)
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
    os::lnx::Process process;
    auto const own_file = process.executable_path().value_or("");
    std::ifstream own(own_file, std::ios::binary);
    if (std::string(std::istreambuf_iterator<char>(own), {}).ends_with(update_restart_probe_marker)) {
        std::ofstream(report_path, std::ios::app) << "new program started: " << own_file.string() << "\n";
        return 0;
    }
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
    os::lnx::FileSystem files;
    framework::Builder builder;
    builder.args({argv, argv + argc})
        .process(process)
        .plugin(std::make_unique<framework::plugins::UpdaterPlugin>(std::make_shared<UpdaterHttpClient>(client), files,
                                                                    report_path.parent_path() / "cache"))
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
