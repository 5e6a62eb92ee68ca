#include "framework/plugins/update_install.h"

#include <fmt/format.h>

#include <fstream>
#include <optional>
#include <random>
#include <system_error>
#include <vector>

namespace tovi::framework::plugins {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t copy_block = 64 * 1024;
constexpr int name_attempts = 8;

}  // namespace

std::expected<NewFile, std::string> create_new_file(os::FileSystem& files, fs::path const& folder,
                                                    std::string_view prefix, std::string_view suffix)
{
    std::random_device random;
    for (int attempt = 0; attempt < name_attempts; ++attempt) {
        auto path = folder / fmt::format("{}{:08x}{}", prefix, random(), suffix);
        auto const created = files.create_new(path);
        if (!created && created.error() == std::errc::file_exists)
            continue;
        if (!created)
            return std::unexpected(created.error().message());
        // Opened by the name just made: only this user's own processes could have swapped it since.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) {
            std::error_code ignored;
            fs::remove(path, ignored);
            return std::unexpected(std::string("the new file cannot be opened"));
        }
        return NewFile{std::move(path), std::move(out)};
    }
    return std::unexpected(std::string("every name tried exists"));
}

std::expected<void, Error> install_update_file(os::FileSystem& files, fs::path const& package,
                                               ContentDigest const& verified, fs::path const& target)
{
    auto const failed = [&](std::string_view reason) {
        return std::unexpected(Error(fmt::format("cannot install the update over {}: {}", target.string(), reason)));
    };
    if (target.empty())
        return std::unexpected(Error("cannot install the update: the program's own file is unknown"));
    std::error_code error;
    auto const status = fs::status(target, error);
    if (error)
        return failed(error.message());
    if (!fs::is_regular_file(status))
        return failed("it is not a regular file");

    std::ifstream in(package, std::ios::binary);
    if (!in)
        return failed("the downloaded update cannot be read");
    std::string bytes;
    ContentHasher hasher;
    std::vector<char> block(copy_block);
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        auto const got = static_cast<std::size_t>(in.gcount());
        hasher.update({block.data(), got});
        bytes.append(block.data(), got);
    }
    if (in.bad())
        return failed("the downloaded update cannot be read");
    // The cache file lives outside our control between the download and now.
    if (hasher.finish() != verified)
        return failed("the downloaded update changed after its signature was verified");
    if (auto replaced = files.replace_file(target, bytes); !replaced)
        return failed(fmt::format("cannot replace it: {}", replaced.error().message()));
    return {};
}

}  // namespace tovi::framework::plugins
