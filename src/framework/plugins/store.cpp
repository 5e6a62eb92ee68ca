#include "framework/plugins/store.h"

#include "framework/plugins/paths.h"
#include "log/debug_log.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace tovi::framework::plugins {
namespace {

namespace fs = std::filesystem;

constexpr auto private_folder = fs::perms::owner_all;
constexpr auto private_file = fs::perms::owner_read | fs::perms::owner_write;

// The path below the store's folder that `requested` names, normalised; refused when it could
// leave the folder or names no file.
std::expected<fs::path, Error> store_path(std::string const& requested)
{
    auto const refused = [&] { return std::unexpected(Error{fmt::format("invalid store path \"{}\"", requested)}); };
    if (requested.empty())
        return refused();
    auto const path = utf8_path(requested).lexically_normal();
    if (path.has_root_name() || path.has_root_directory() || !path.has_filename() || path == ".")
        return refused();
    for (auto const& step : path)
        if (step == "..")
            return refused();
    return path;
}

std::expected<std::string, std::error_code> read_all(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof())
        return std::unexpected(std::make_error_code(std::errc::io_error));
    return text.str();
}

// The first name beside `path` that is free: "settings.json.corrupt", then ".corrupt.2", ...
fs::path aside_name(fs::path const& path)
{
    auto candidate = path;
    candidate += ".corrupt";
    for (int n = 2; fs::exists(candidate); ++n) {
        candidate = path;
        candidate += fmt::format(".corrupt.{}", n);
    }
    return candidate;
}

Error save_failure(std::string const& path, std::string_view step, std::error_code const& error)
{
    return Error{fmt::format("Failed to save {}: {} ({})", path, step, error.message())};
}

}  // namespace

void StorePlugin::invoke(std::string_view command, Invoke call)
{
    if (command == "load") {
        auto const path = string_member(call.args, "path");
        if (!path)
            return call.reject("missing store path");
        auto rid = load(call.window, *path);
        return rid ? call.resolve(*rid) : call.reject(rid.error().text());
    }
    static constexpr std::string_view by_rid[] = {"get", "set", "delete", "clear", "keys", "save"};
    if (std::ranges::find(by_rid, command) == std::end(by_rid))
        return Plugin::invoke(command, std::move(call));
    auto file = file_of(call);
    if (!file)
        return call.reject(file.error().text());
    auto& values = (*file)->values;

    if (command == "clear") {
        values = Json::object();
        return call.resolve(nullptr);
    }
    if (command == "keys") {
        auto keys = OrderedJson::array();
        for (auto const& [key, value] : values.items())
            keys.push_back(key);
        return call.resolve(std::move(keys));
    }
    if (command == "save") {
        auto const& path = m_handles.at(call.args["rid"].get<std::uint64_t>()).path;
        auto saved = save(path, **file);
        return saved ? call.resolve(nullptr) : call.reject(saved.error().text());
    }
    auto const key = string_member(call.args, "key");
    if (!key)
        return call.reject("missing store key");
    if (command == "get") {
        auto const found = values.find(*key);
        bool const exists = found != values.end();
        return call.resolve(OrderedJson::array({exists ? OrderedJson(*found) : OrderedJson(nullptr), exists}));
    }
    if (command == "delete")
        return call.resolve(values.erase(*key) > 0);
    // set
    if (!call.args.contains("value"))
        return call.reject("missing store value");
    values[*key] = call.args["value"];
    call.resolve(nullptr);
}

void StorePlugin::page_gone(std::string_view label)
{
    std::erase_if(m_handles, [&](auto const& entry) { return entry.second.window == label; });
}

std::expected<std::uint64_t, Error> StorePlugin::load(std::string const& window, std::string const& requested)
{
    if (m_folder.empty())
        return std::unexpected(Error{"no folder to keep stores in"});
    auto const path = store_path(requested);
    if (!path)
        return std::unexpected(path.error());
    auto const key = utf8_text(*path);
    for (auto const& [rid, handle] : m_handles)
        if (handle.window == window && handle.path == key)
            return rid;

    if (!m_files.contains(key)) {
        auto const full = m_folder / *path;
        std::error_code error;
        auto const status = fs::status(full, error);
        if (fs::exists(status) && !fs::is_regular_file(status))
            return std::unexpected(Error{fmt::format("store path \"{}\" is not a file", key)});
        File file;
        if (fs::exists(status)) {
            auto const text = read_all(full);
            auto parsed = text ? Json::parse(*text, nullptr, false) : Json(Json::value_t::discarded);
            if (parsed.is_object()) {
                file.values = std::move(parsed);
            } else {
                // The content may hold credentials: the log names the file, never what is in it.
                file.kept_aside_at_save = true;
                debug_log(fmt::format("[Store] {} is not a readable JSON object; starting empty, it is moved aside "
                                      "at the first save",
                                      key));
            }
        }
        m_files.emplace(key, std::move(file));
    }
    auto const rid = m_next_rid++;
    m_handles.emplace(rid, Handle{window, key});
    return rid;
}

std::expected<StorePlugin::File*, Error> StorePlugin::file_of(Invoke const& call)
{
    auto const rid = call.args.is_object() ? call.args.value("rid", Json{}) : Json{};
    auto const found = rid.is_number_unsigned() ? m_handles.find(rid.get<std::uint64_t>()) : m_handles.end();
    // A rid lives only in the page that loaded it.
    if (found == m_handles.end() || found->second.window != call.window)
        return std::unexpected(Error{fmt::format("resource id {} is invalid", dump_json(rid))});
    return &m_files.at(found->second.path);
}

std::expected<void, Error> StorePlugin::save(std::string const& path, File& file)
{
    auto const relative = utf8_path(path);
    auto const target = m_folder / relative;
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (error)
        return std::unexpected(save_failure(path, "cannot create its folder", error));
    auto folder = m_folder;
    fs::permissions(folder, private_folder, fs::perm_options::replace, error);
    for (auto const& step : relative.parent_path()) {
        if (error)
            break;
        folder /= step;
        fs::permissions(folder, private_folder, fs::perm_options::replace, error);
    }
    if (error)
        return std::unexpected(save_failure(path, "cannot make its folder private", error));

    if (file.kept_aside_at_save && fs::exists(target)) {
        fs::rename(target, aside_name(target), error);
        if (error)
            return std::unexpected(save_failure(path, "cannot move the unreadable file aside", error));
    }
    file.kept_aside_at_save = false;

    // Readers see the old file or the new one, never half of one. The replace keeps the file's
    // permissions, so the file is private before the credentials reach it: made empty and private
    // when it is new, made private again when it is not.
    if (!fs::exists(fs::symlink_status(target, error))) {
        if (auto created = m_file_system.create_new(target); !created && created.error() != std::errc::file_exists)
            return std::unexpected(save_failure(path, "cannot create the file", created.error()));
    }
    fs::permissions(target, private_file, fs::perm_options::replace, error);
    if (error)
        return std::unexpected(save_failure(path, "cannot make the file private", error));
    if (auto replaced =
            m_file_system.replace_file(target, file.values.dump(2, ' ', false, Json::error_handler_t::replace));
        !replaced)
        return std::unexpected(save_failure(path, "cannot replace the file", replaced.error()));
    return {};
}

}  // namespace tovi::framework::plugins
