#pragma once
// The program's spine: `run` builds the application (plugins in order, managed state, the command
// dispatcher, the setup hook and the window-event listener), builds the context on a thread with an
// 8 MiB stack, and runs the event loop on the calling thread until the program ends.

#include "framework/app.h"
#include "framework/plugins/instance_claim.h"
#include "lib/platform.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovi {

// Whether the host shows the web UI. Without it, start-up does what the main page would do at
// start (lib/stored_session.h).
enum class Pages { Shown, None };

// What the entry point composes the program from: the windowing host and the operating-system
// services, and what it was launched with.
struct ProgramComposition {
    std::unique_ptr<framework::Host> host;
    Platform platform;
    std::vector<std::string> arguments;  // the program path first
    // Who is first, when the entry point decided it before building anything heavy.
    std::optional<framework::plugins::FirstInstance> first_instance = {};
    Pages pages = Pages::Shown;
};

// Steps up to a built application; the event loop has not started.
std::expected<framework::App, Error> build_app(ProgramComposition composition);
// Runs a built application until it ends; answers the exit code.
int run_app(framework::App& app);
// Builds and runs; answers the exit code (101 when the context could not be built).
int run(ProgramComposition composition);

std::expected<void, Error> setup(framework::AppHandle const& app);
void on_window_event(framework::Window const& window, framework::WindowEvent& event);
void single_instance_callback(framework::AppHandle const& app, std::vector<std::string> const& arguments,
                              std::string const& working_directory);

// The pages' key-value files ("settings.json") beside the web views' own storage; empty when the
// system names no data folder.
std::filesystem::path store_folder(os::KnownFolders const& folders);

// The onboarding window: 80 % of its monitor's logical size, at most 960 x 640.
framework::LogicalSize onboarding_target_size(framework::Monitor const& monitor);

}  // namespace tovi
