#include "framework/plugins/update_install.h"

#include <fmt/format.h>

#include <cerrno>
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

std::string last_error_text() { return std::error_code(errno, std::generic_category()).message(); }

}  // namespace

std::expected<NewFile, std::string> create_new_file(fs::path const& folder, std::string_view prefix,
                                                    std::string_view suffix)
{
    std::random_device random;
    for (int attempt = 0; attempt < name_attempts; ++attempt) {
        auto path = folder / fmt::format("{}{:08x}{}", prefix, random(), suffix);
        errno = 0;
        std::ofstream out(path, std::ios::binary | std::ios::noreplace);
        if (out)
            return NewFile{std::move(path), std::move(out)};
        if (errno != EEXIST)
            return std::unexpected(last_error_text());
    }
    return std::unexpected(std::string("every name tried exists"));
}

std::expected<void, Error> install_update_file(fs::path const& package, ContentDigest const& verified,
                                               fs::path const& target)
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
    auto created = create_new_file(target.parent_path(), fmt::format(".{}.update-", target.filename().string()), "");
    if (!created)
        return failed(fmt::format("cannot create a file beside it: {}", created.error()));
    auto& [temporary, out] = *created;
    auto const discard = [&](std::string_view reason) {
        out.close();
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return failed(reason);
    };

    fs::permissions(temporary, status.permissions(), fs::perm_options::replace, error);
    if (error)
        return discard(fmt::format("cannot give the new file the program's mode: {}", error.message()));
    ContentHasher hasher;
    std::vector<char> block(copy_block);
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        auto const got = static_cast<std::size_t>(in.gcount());
        hasher.update({block.data(), got});
        errno = 0;
        if (!out.write(block.data(), static_cast<std::streamsize>(got)))
            return discard(fmt::format("cannot write the new file: {}", last_error_text()));
    }
    if (in.bad())
        return discard("the downloaded update cannot be read");
    // The cache file lives outside our control between the download and now.
    if (hasher.finish() != verified)
        return discard("the downloaded update changed after its signature was verified");
    errno = 0;
    out.flush();
    out.close();
    if (!out)
        return discard(fmt::format("cannot write the new file: {}", last_error_text()));

    fs::rename(temporary, target, error);
    if (error)
        return discard(fmt::format("cannot replace it: {}", error.message()));
    return {};
}

}  // namespace tovi::framework::plugins
