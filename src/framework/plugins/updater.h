#pragma once
// "plugin:updater|<command>": finds a newer version of the program, downloads it, checks that the
// maker signed it and puts it in place of the program file; "plugin:process|restart" then starts it.
//   check                          -> null, or {rid, currentVersion, version, date, body, rawJson}
//   download {onEvent, rid}        -> the rid of the downloaded bytes, answered once their signature
//                                     holds. `onEvent` (a channel) hears {"event": "Started", "data":
//                                     {"contentLength": n or null}}, {"event": "Progress", "data":
//                                     {"chunkLength": n}} per piece received, then {"event": "Finished"}
//   install {updateRid, bytesRid}  -> null once the program file is replaced by those bytes
//
// Configured by the context's "updater" object: `endpoints` (release manifest URLs, tried in order),
// `pubkey` (Base64 of the two-line key file, update_signature.h) and `windows.installMode`, which is
// logged and otherwise unused: the package is the program file itself and replaces it.
// The manifest (update_manifest.h) names a package per platform; `check` answers null when its
// version is not newer than the context's or it has no "linux-x86_64" package (logged: a release
// without one is not offered). Bad JSON, an HTTP status other than 2xx and a version that is not
// semantic are errors.
//
// One download at a time: another one while it runs is refused. A package signed with another key
// than `pubkey` is refused before a byte of it is fetched; one larger than the size limit is
// refused by its Content-Length, or cut off once more bytes than that have come; a transfer that
// brings no byte for the idle limit is ended. The bytes wait in a file in the cache folder until
// newer bytes replace them, they are installed, their page goes, or the program ends; a failed
// download removes them. "Finished" comes when the last byte is in; the answer follows once the
// signature holds (checked on the file mapped, not read into memory) and the bytes are a program
// of the running program's kind (update_executable.h). `install` takes only the bytes verified for
// that very update and writes them over the program file resolved at start-up
// (AppHandle::executable_path, update_install.h). Resource ids belong to the page that got them.
//
// The network is the program's (UpdaterHttp): the framework reaches none by itself. Commands are
// answered from threads of the plugin's own, so the main loop never waits for the network or disk.

#include "base/error.h"
#include "base/executor.h"
#include "framework/app.h"
#include "os/file_system.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tovi::framework::plugins {

class UpdaterHttp {
public:
    // An answer whose status and headers have arrived; its body is read on demand.
    class Answer {
    public:
        virtual ~Answer() = default;
        virtual int status() const = 0;
        // The Content-Length the server sent, if any.
        virtual std::optional<std::uint64_t> content_length() const = 0;
        // Hands the body to `chunk` piece by piece as it arrives. `chunk` answers false to stop
        // reading, which makes the read an error.
        virtual std::expected<void, Error> read(std::function<bool(std::string_view)> const& chunk) = 0;
    };

    virtual ~UpdaterHttp() = default;
    // GETs `url` and waits for the answer's headers. `limit` covers the whole exchange, body
    // included; `cancel` ends it early, also while the body is read. Blocks the calling (worker)
    // thread.
    virtual std::expected<std::unique_ptr<Answer>, Error> get(std::string const& url, std::chrono::milliseconds limit,
                                                              CancelToken const& cancel) = 0;
};

struct UpdaterLimits {
    // A package is tens of megabytes; 256 MiB leaves it room to grow and still bounds what a
    // broken or hostile server can write to the disk.
    std::uint64_t package_bytes = 256ull * 1024 * 1024;
    // No byte for this long ends a package transfer, however long the whole may take.
    std::chrono::milliseconds idle = std::chrono::seconds(30);
};

class UpdaterPlugin final : public Plugin {
public:
    // `cache_folder`: where downloaded packages wait; made when the first one comes. `files` creates
    // them, maps them for the signature check and replaces the program file; it outlives the plugin.
    UpdaterPlugin(std::shared_ptr<UpdaterHttp> http, os::FileSystem& files, std::filesystem::path cache_folder,
                  UpdaterLimits limits = {});
    ~UpdaterPlugin() override;
    std::string_view name() const override { return "updater"; }
    std::optional<int> start(AppHandle const& app, Json const& config) override;
    // Ends the running transfers, waits for the commands in flight and removes the cached bytes.
    void stop() override;
    void invoke(std::string_view command, Invoke call) override;
    void page_gone(std::string_view label) override;

    struct Shared;  // what the command threads share with the main thread

private:
    void check(Invoke call);
    void download(Invoke call);
    void install(Invoke call);

    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<Executor> m_worker;
};

}  // namespace tovi::framework::plugins
