// Prints every command of the table with its arguments as JSON: the web UI's copy of it
// (ui/src/bridge/core-commands.json) lets the page tests' fake core and the typed wrappers follow
// the real names and keys.
//   command_manifest                 print the manifest
//   command_manifest --check <file>  fail, naming the refresh command, when <file> differs

#include "lib/command_registry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string manifest()
{
    std::vector<tovi::commands::CommandEntry<tovi::CommandContext>> entries(tovi::command_table().begin(),
                                                                            tovi::command_table().end());
    std::ranges::sort(entries, {}, &tovi::commands::CommandEntry<tovi::CommandContext>::name);
    auto commands = nlohmann::ordered_json::array();
    for (auto const& entry : entries) {
        auto args = nlohmann::ordered_json::array();
        for (auto const& arg : entry.args)
            args.push_back({{"key", arg.key}, {"type", arg.type}, {"optional", arg.optional}});
        commands.push_back({{"name", entry.name}, {"args", std::move(args)}});
    }
    return commands.dump(2) + "\n";
}

}  // namespace

int main(int argc, char** argv)
{
    auto const text = manifest();
    if (argc == 1) {
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    if (argc == 3 && std::string{argv[1]} == "--check") {
        std::ifstream in(argv[2], std::ios::binary);
        std::string const stored{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (stored == text)
            return 0;
        std::fprintf(stderr,
                     "%s does not match the command table. Refresh it:\n"
                     "  %s > %s\n"
                     "then bring ui/src/bridge/commands.ts in line with it.\n",
                     argv[2], argv[0], argv[2]);
        return 1;
    }
    std::fprintf(stderr, "usage: %s [--check <file>]\n", argv[0]);
    return 2;
}
