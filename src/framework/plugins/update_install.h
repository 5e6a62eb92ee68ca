#pragma once
// Puts a verified update in place of the program file. The package's bytes are read and checked
// against the digest taken when the signature was verified, then replace the target in one step
// (os::FileSystem::replace_file): the program file is the old one or the new one, never half of one,
// and keeps its mode (on Windows its attributes and access list). On any failure the target is left
// as it was. Any thread but the main one (it reads the whole package).

#include "base/error.h"
#include "framework/plugins/update_signature.h"
#include "os/file_system.h"

#include <expected>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace tovi::framework::plugins {

// A file of a new name in `folder` ("<prefix><8 hex digits><suffix>"), created here and nowhere
// else: a name another process made, or an earlier run left behind, is never written through.
// The error is the reason only.
struct NewFile {
    std::filesystem::path path;
    std::ofstream out;
};
std::expected<NewFile, std::string> create_new_file(os::FileSystem& files, std::filesystem::path const& folder,
                                                    std::string_view prefix, std::string_view suffix);

// Errors read "cannot install the update over <target>: <reason>".
std::expected<void, Error> install_update_file(os::FileSystem& files, std::filesystem::path const& package,
                                               ContentDigest const& verified, std::filesystem::path const& target);

}  // namespace tovi::framework::plugins
