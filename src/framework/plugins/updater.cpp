#include "framework/plugins/updater.h"

#include "framework/channel.h"
#include "framework/plugin_arguments.h"
#include "framework/plugins/update_executable.h"
#include "framework/plugins/update_install.h"
#include "framework/plugins/update_manifest.h"
#include "framework/plugins/update_signature.h"
#include "log/debug_log.h"

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

namespace tovi::framework::plugins {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto manifest_limit = 30s;
// A package is tens of megabytes; on a slow line that takes minutes. A transfer that stalls ends
// much sooner, by the idle limit.
constexpr auto download_limit = 30min;
// A manifest is a few hundred bytes; anything near this is not one, and is not held in memory.
constexpr std::size_t max_manifest_bytes = 1024 * 1024;
constexpr std::string_view cache_prefix = "update-", cache_suffix = ".download";

void remove_quietly(fs::path const& file)
{
    std::error_code ignored;
    fs::remove(file, ignored);
}

// Removes a file when it goes out of scope, unless it was kept.
class FileGuard {
public:
    explicit FileGuard(fs::path file) : m_file(std::move(file)) {}
    FileGuard(FileGuard const&) = delete;
    FileGuard& operator=(FileGuard const&) = delete;
    ~FileGuard()
    {
        if (!m_file.empty())
            remove_quietly(m_file);
    }
    fs::path const& path() const { return m_file; }
    fs::path keep() { return std::exchange(m_file, {}); }

private:
    fs::path m_file;
};

// None for a 2xx status.
std::optional<Error> status_failure(int status)
{
    if (status >= 200 && status <= 299)
        return std::nullopt;
    return Error(fmt::format("the update server answered HTTP {}", status));
}

std::expected<std::uint64_t, std::string> rid_argument(Invoke const& call, std::string_view key)
{
    auto const found = call.args.is_object() ? call.args.find(key) : call.args.end();
    if (found == call.args.end() || !found->is_number_unsigned())
        return std::unexpected(argument_error(call, key, "expected a resource id"));
    return found->get<std::uint64_t>();
}

OrderedJson optional_json(std::optional<std::string> const& text) { return text ? OrderedJson(*text) : OrderedJson(); }

std::string size_text(std::uint64_t bytes)
{
    constexpr std::uint64_t mebibyte = 1024 * 1024;
    return bytes % mebibyte == 0 ? fmt::format("{} MiB", bytes / mebibyte) : fmt::format("{} bytes", bytes);
}

std::string duration_text(std::chrono::milliseconds duration)
{
    return fmt::format("{:g} s", std::chrono::duration<double>(duration).count());
}

}  // namespace

struct UpdaterPlugin::Shared {
    struct Update {
        std::string window;
        UpdateManifest manifest;
    };
    struct Bytes {
        std::uint64_t rid;
        std::uint64_t update_rid;
        std::string window;
        fs::path file;
        ContentDigest digest;
    };
    enum class Activity { Idle, Downloading, Installing };

    Shared(std::shared_ptr<UpdaterHttp> client, os::FileSystem& file_system, fs::path cache, UpdaterLimits limits)
        : http(std::move(client)), files(file_system), cache_folder(std::move(cache)), limits(limits)
    {
    }

    std::expected<UpdateManifest, Error> fetch_manifest(std::string const& url);
    std::expected<OrderedJson, Error> check(std::string const& window);
    // `timers` runs the idle watchdog.
    std::expected<std::uint64_t, Error> download(std::uint64_t update_rid, UpdatePackage const& package,
                                                 Channel const& channel, Executor& timers);
    // The signature and the kind of program, on the downloaded file mapped; answers its digest.
    std::expected<ContentDigest, Error> verify(UpdatePublicKey const& key, UpdateSignature const& signature,
                                               fs::path const& file);
    // Puts the activity back to idle when it goes out of scope, however the command ended.
    struct ActivityScope {
        Shared& shared;
        ~ActivityScope()
        {
            std::lock_guard lock(shared.mutex);
            shared.activity = Activity::Idle;
        }
    };
    // With the mutex held.
    void drop_bytes()
    {
        if (bytes)
            remove_quietly(bytes->file);
        bytes.reset();
    }

    std::shared_ptr<UpdaterHttp> const http;
    os::FileSystem& files;
    fs::path const cache_folder;
    UpdaterLimits const limits;
    // Set by start(), before any command; read-only afterwards.
    std::vector<std::string> endpoints;
    std::string pubkey;
    std::string current_version;
    fs::path program;
    // Read before any update can replace the program file.
    std::expected<ExecutableKind, Error> running_kind = std::unexpected(Error("the program's own file is unknown"));
    CancelSource stopping;

    std::mutex mutex;  // guards what follows
    std::map<std::uint64_t, Update> updates;
    std::optional<Bytes> bytes;
    Activity activity = Activity::Idle;
    std::uint64_t next_rid = 1;
};

std::expected<UpdateManifest, Error> UpdaterPlugin::Shared::fetch_manifest(std::string const& url)
{
    auto answer = http->get(url, manifest_limit, stopping.token());
    if (!answer)
        return std::unexpected(answer.error());
    if (auto failure = status_failure((*answer)->status()))
        return std::unexpected(std::move(*failure));
    std::string text;
    auto const read = (*answer)->read([&](std::string_view chunk) {
        text += chunk;
        return text.size() <= max_manifest_bytes;
    });
    if (text.size() > max_manifest_bytes)
        return std::unexpected(Error(fmt::format("the update manifest is larger than {} bytes", max_manifest_bytes)));
    if (!read)
        return std::unexpected(read.error());
    return parse_update_manifest(text);
}

std::expected<OrderedJson, Error> UpdaterPlugin::Shared::check(std::string const& window)
{
    auto const current = ReleaseVersion::parse(current_version);
    if (!current)
        return std::unexpected(
            Error(fmt::format("the program's version \"{}\" is not a semantic version", current_version)));
    std::expected<UpdateManifest, Error> manifest = std::unexpected(Error("the updater has no endpoint configured"));
    for (auto const& endpoint : endpoints) {
        manifest = fetch_manifest(endpoint);
        if (manifest)
            break;
    }
    if (!manifest)
        return std::unexpected(manifest.error());
    if (manifest->release <= *current) {
        debug_log(fmt::format("[Updater] No newer version: the manifest offers {}, this is {}", manifest->version,
                              current_version));
        return nullptr;
    }
    if (!manifest->package) {
        debug_log(fmt::format("[Updater] Version {} has no {} package; it is not offered", manifest->version,
                              update_platform));
        return nullptr;
    }
    debug_log(fmt::format("[Updater] Version {} is available (this is {})", manifest->version, current_version));

    std::lock_guard lock(mutex);
    auto const rid = next_rid++;
    OrderedJson record;
    record["rid"] = rid;
    record["currentVersion"] = current_version;
    record["version"] = manifest->version;
    record["date"] = optional_json(manifest->date);
    record["body"] = optional_json(manifest->body);
    record["rawJson"] = OrderedJson(manifest->raw);
    updates.emplace(rid, Update{window, std::move(*manifest)});
    return record;
}

std::expected<std::uint64_t, Error> UpdaterPlugin::Shared::download(std::uint64_t update_rid,
                                                                    UpdatePackage const& package,
                                                                    Channel const& channel, Executor& timers)
{
    // What the manifest alone decides is decided before any byte is fetched.
    auto const key = UpdatePublicKey::parse(pubkey);
    if (!key)
        return std::unexpected(key.error());
    auto const signature = UpdateSignature::parse(package.signature);
    if (!signature)
        return std::unexpected(signature.error());
    if (auto const same_key = check_signing_key(*key, *signature); !same_key)
        return std::unexpected(same_key.error());
    if (!running_kind)
        return std::unexpected(
            Error(fmt::format("cannot check the update against this program: {}", running_kind.error().text())));

    std::error_code error;
    fs::create_directories(cache_folder, error);
    if (error)
        return std::unexpected(
            Error(fmt::format("cannot make the folder {}: {}", cache_folder.string(), error.message())));
    auto created = create_new_file(files, cache_folder, cache_prefix, cache_suffix);
    if (!created)
        return std::unexpected(
            Error(fmt::format("cannot create a file in {}: {}", cache_folder.string(), created.error())));
    FileGuard file(created->path);
    auto out = std::move(created->out);  // closed before the guard removes the file

    // The transfer ends when the plugin stops, or when no byte came for the idle limit: the whole
    // limit is long enough for a slow line, and a stalled server would hold the update that long.
    CancelSource transfer(stopping.token());
    std::atomic<bool> stalled = false;
    CancelRegistration watchdog;
    auto const rearm_watchdog = [&] {
        watchdog = timers.call_at(timers.clock().steady_now() + limits.idle, [&] {
            stalled = true;
            transfer.cancel();
        });
    };
    auto const too_large = [&] {
        return std::unexpected(
            Error(fmt::format("the update is larger than the limit of {}", size_text(limits.package_bytes))));
    };
    auto const stalled_failure = [&] {
        return std::unexpected(
            Error(fmt::format("the update download stalled: no data came for {}", duration_text(limits.idle))));
    };

    rearm_watchdog();
    auto answer = http->get(package.url, download_limit, transfer.token());
    if (!answer)
        return stalled ? stalled_failure() : std::unexpected(answer.error());
    if (auto failure = status_failure((*answer)->status()))
        return std::unexpected(std::move(*failure));
    auto const length = (*answer)->content_length();
    if (length && *length > limits.package_bytes)
        return too_large();
    channel.send({{"event", "Started"}, {"data", {{"contentLength", length ? OrderedJson(*length) : OrderedJson()}}}});
    std::uint64_t received = 0;
    bool cut_off = false;
    std::optional<std::string> write_failure;
    auto const read = (*answer)->read([&](std::string_view chunk) {
        rearm_watchdog();
        if (chunk.size() > limits.package_bytes - received) {
            cut_off = true;
            return false;
        }
        errno = 0;
        if (!out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()))) {
            write_failure = std::error_code(errno, std::generic_category()).message();
            return false;
        }
        received += chunk.size();
        channel.send({{"event", "Progress"}, {"data", {{"chunkLength", chunk.size()}}}});
        return true;
    });
    watchdog.reset();
    out.close();
    if (cut_off)
        return too_large();
    if (write_failure || !out)
        return std::unexpected(Error(fmt::format("cannot write the update to {}: {}", file.path().string(),
                                                 write_failure.value_or("the file cannot be closed"))));
    if (!read)
        return stalled ? stalled_failure() : std::unexpected(read.error());
    channel.send({{"event", "Finished"}});

    auto const digest = verify(*key, *signature, file.path());
    if (!digest) {
        debug_log(fmt::format("[Updater] Downloaded update refused ({} bytes): {}", received, digest.error().text()));
        return std::unexpected(digest.error());
    }
    std::lock_guard lock(mutex);
    if (stopping.cancelled() || !updates.contains(update_rid))
        return std::unexpected(Error("the update was dropped while it downloaded"));
    drop_bytes();
    auto const rid = next_rid++;
    bytes = Bytes{rid, update_rid, updates.at(update_rid).window, file.keep(), *digest};
    debug_log(fmt::format("[Updater] Version {} downloaded and verified ({} bytes)",
                          updates.at(update_rid).manifest.version, received));
    return rid;
}

std::expected<ContentDigest, Error>
UpdaterPlugin::Shared::verify(UpdatePublicKey const& key, UpdateSignature const& signature, fs::path const& file)
{
    auto const mapped = files.map_file(file);
    if (!mapped)
        return std::unexpected(
            Error(fmt::format("the downloaded update cannot be read back: {}", mapped.error().message())));
    auto const package = (*mapped)->bytes();
    auto digest = verify_update(key, signature, package);
    if (!digest)
        return digest;
    // Signed by the maker is not enough: a package for another platform would leave a program
    // file that does not start.
    if (auto const runs = check_runs_here(package, *running_kind); !runs)
        return std::unexpected(runs.error());
    return digest;
}

UpdaterPlugin::UpdaterPlugin(std::shared_ptr<UpdaterHttp> http, os::FileSystem& files, fs::path cache_folder,
                             UpdaterLimits limits)
    : m_shared(std::make_shared<Shared>(std::move(http), files, std::move(cache_folder), limits)),
      m_worker(std::make_unique<Executor>(system_clock(), 2, [](std::string_view failure) {
          debug_log(fmt::format("[Updater] Command failed: {}", failure));
      }))
{
}

UpdaterPlugin::~UpdaterPlugin() { stop(); }

std::optional<int> UpdaterPlugin::start(AppHandle const& app, Json const& config)
{
    auto& shared = *m_shared;
    shared.current_version = app.context().version;
    shared.program = app.executable_path();
    if (!shared.program.empty())
        shared.running_kind = executable_kind(shared.program);
    if (auto const endpoints = config.find("endpoints"); endpoints != config.end() && endpoints->is_array())
        for (auto const& endpoint : *endpoints)
            if (endpoint.is_string())
                shared.endpoints.push_back(endpoint.get<std::string>());
    shared.pubkey = string_member(config, "pubkey").value_or("");
    if (auto const windows = config.find("windows"); windows != config.end())
        if (auto const mode = string_member(*windows, "installMode"))
            debug_log(
                fmt::format("[Updater] Install mode \"{}\" is not used: the update replaces the program file", *mode));
    debug_log(fmt::format("[Updater] {} endpoint(s); updates replace {}", shared.endpoints.size(),
                          shared.program.empty() ? "(unknown program file)" : shared.program.string()));

    // Packages a crashed run left behind.
    std::error_code error;
    for (auto const& entry : fs::directory_iterator(shared.cache_folder, error)) {
        auto const name = entry.path().filename().string();
        if (name.starts_with(cache_prefix) && name.ends_with(cache_suffix))
            remove_quietly(entry.path());
    }
    return std::nullopt;
}

void UpdaterPlugin::stop()
{
    if (!m_worker)
        return;
    m_shared->stopping.cancel();
    m_worker.reset();  // waits for the commands in flight, which the cancellation ends soon
    std::lock_guard lock(m_shared->mutex);
    m_shared->drop_bytes();
    m_shared->updates.clear();
}

void UpdaterPlugin::invoke(std::string_view command, Invoke call)
{
    if (!m_worker)
        return call.reject("the updater has stopped");
    if (command == "check")
        return check(std::move(call));
    if (command == "download")
        return download(std::move(call));
    if (command == "install")
        return install(std::move(call));
    Plugin::invoke(command, std::move(call));
}

void UpdaterPlugin::check(Invoke call)
{
    auto shared_call = std::make_shared<Invoke>(std::move(call));
    m_worker->spawn([shared = m_shared, call = shared_call] {
        auto record = shared->check(call->window);
        if (!record) {
            debug_log(fmt::format("[Updater] Check failed: {}", record.error().text()));
            return call->reject(record.error().text());
        }
        call->resolve(std::move(*record));
    });
}

void UpdaterPlugin::download(Invoke call)
{
    auto const rid = rid_argument(call, "rid");
    if (!rid)
        return call.reject(rid.error());
    auto channel = Channel::from_argument(call, "onEvent");
    if (!channel)
        return call.reject(channel.error().text());
    UpdatePackage package;
    {
        std::lock_guard lock(m_shared->mutex);
        auto const update = m_shared->updates.find(*rid);
        if (update == m_shared->updates.end() || update->second.window != call.window)
            return call.reject(invalid_rid(*rid));
        if (m_shared->activity == Shared::Activity::Downloading)
            return call.reject("an update download is already running");
        if (m_shared->activity == Shared::Activity::Installing)
            return call.reject("an update is being installed");
        m_shared->activity = Shared::Activity::Downloading;
        package = *update->second.manifest.package;
    }
    auto shared_call = std::make_shared<Invoke>(std::move(call));
    m_worker->spawn(
        [shared = m_shared, call = shared_call, rid = *rid, package, channel = *channel, timers = m_worker.get()] {
            auto bytes = [&] {
                Shared::ActivityScope const running{*shared};
                return shared->download(rid, package, channel, *timers);
            }();
            if (!bytes) {
                debug_log(fmt::format("[Updater] Download failed: {}", bytes.error().text()));
                return call->reject(bytes.error().text());
            }
            call->resolve(*bytes);
        });
}

void UpdaterPlugin::install(Invoke call)
{
    auto const update_rid = rid_argument(call, "updateRid");
    if (!update_rid)
        return call.reject(update_rid.error());
    auto const bytes_rid = rid_argument(call, "bytesRid");
    if (!bytes_rid)
        return call.reject(bytes_rid.error());
    auto const& program = m_shared->program;
    Shared::Bytes bytes;
    {
        std::lock_guard lock(m_shared->mutex);
        auto const update = m_shared->updates.find(*update_rid);
        if (update == m_shared->updates.end() || update->second.window != call.window)
            return call.reject(invalid_rid(*update_rid));
        auto const& held = m_shared->bytes;
        if (!held || held->rid != *bytes_rid || held->window != call.window)
            return call.reject(invalid_rid(*bytes_rid));
        if (held->update_rid != *update_rid)
            return call.reject(
                fmt::format("cannot install the update over {}: the downloaded bytes are those of another update",
                            program.string()));
        if (m_shared->activity != Shared::Activity::Idle)
            return call.reject(m_shared->activity == Shared::Activity::Downloading ? "an update download is running"
                                                                                   : "an update is being installed");
        m_shared->activity = Shared::Activity::Installing;
        bytes = *held;
    }
    auto shared_call = std::make_shared<Invoke>(std::move(call));
    m_worker->spawn([shared = m_shared, call = shared_call, bytes] {
        auto installed = [&] {
            Shared::ActivityScope const running{*shared};
            return install_update_file(shared->files, bytes.file, bytes.digest, shared->program);
        }();
        if (!installed) {
            debug_log(fmt::format("[Updater] Install failed: {}", installed.error().text()));
            return call->reject(installed.error().text());
        }
        {
            std::lock_guard lock(shared->mutex);
            if (shared->bytes && shared->bytes->rid == bytes.rid)
                shared->drop_bytes();
        }
        debug_log(fmt::format("[Updater] Update installed over {}", shared->program.string()));
        call->resolve(nullptr);
    });
}

void UpdaterPlugin::page_gone(std::string_view label)
{
    std::lock_guard lock(m_shared->mutex);
    std::erase_if(m_shared->updates, [&](auto const& entry) { return entry.second.window == label; });
    // Bytes being installed stay until the install ends; it removes them when it succeeds.
    if (m_shared->bytes && m_shared->bytes->window == label && m_shared->activity != Shared::Activity::Installing)
        m_shared->drop_bytes();
}

}  // namespace tovi::framework::plugins
