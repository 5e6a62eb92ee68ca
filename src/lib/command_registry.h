#pragma once
// Every command the web UI can invoke, and the dispatcher the framework hands each invoke to.
// Synchronous commands run on the main thread, asynchronous ones as tasks of the executor; a name
// that is not a command is answered "Command {} not found".

#include "framework/app.h"
#include "lib/app_state.h"
#include "lib/commands/command_table.h"
#include "lib/platform.h"

#include <span>

namespace tovi {

// What a command body receives besides its JSON arguments.
struct CommandContext {
    framework::AppHandle app;
    AppState& state;
    Platform& platform;
    dictation::Dictation& dictation;
};

std::span<commands::CommandEntry<CommandContext> const> command_table();

// The framework's invoke handler.
void invoke_handler(framework::Invoke call);

}  // namespace tovi
