#include "lib/interface_commands.h"

#include "log/debug_log.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>

namespace tovi {

std::atomic<bool> IS_AUTOSTART_LAUNCH{false};

bool can_paste_to_focused()
{
    debug_log("[can_paste] Always returning true - will attempt paste");
    return true;
}

std::string check_app_location_cmd() { return "normal"; }

bool check_microphone_granted() { return true; }

std::expected<void, std::string> cleanup_all_app_data_cmd()
{
    // The clean-up exists only on another desktop system; here the command always refuses.
    return std::unexpected(std::string("此命令仅在 macOS 上可用"));
}

void clear_processing(AppState& state)
{
    debug_log("[clear_processing] Processing complete, unlocking");
    state.is_processing = false;
}

std::string get_app_version() { return std::string(app_version); }

std::string greet(std::string const& name) { return fmt::format("Hello, {}! Welcome to Tovi.", name); }

bool is_autostart_launch() { return IS_AUTOSTART_LAUNCH; }

void log_from_frontend(std::string const& message) { debug_log(fmt::format("[Frontend] {}", message)); }

void request_microphone_permission() {}

void set_onboarding_mode(AppState& state, bool enabled)
{
    state.onboarding_mode = enabled;
    debug_log(fmt::format("[Onboarding] Mode set to: {}", enabled));
}

namespace {

// An errno value: its text comes from the generic category, which on Windows is not the system's.
std::string os_error(int code) { return fmt::format("{} (os error {})", std::generic_category().message(code), code); }
std::string os_error(std::error_code error) { return fmt::format("{} (os error {})", error.message(), error.value()); }

class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : m_descriptor(descriptor) {}
    FileDescriptor(FileDescriptor const&) = delete;
    FileDescriptor& operator=(FileDescriptor const&) = delete;
    ~FileDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    int get() const { return m_descriptor; }
    int release() { return std::exchange(m_descriptor, -1); }

private:
    int m_descriptor;
};

std::expected<void, std::string> write_all(int descriptor, std::string_view content)
{
    while (!content.empty()) {
        auto const written = ::write(descriptor, content.data(), content.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return std::unexpected(os_error(errno));
        if (written == 0)
            return std::unexpected(std::string("failed to write whole buffer"));
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace

std::expected<void, std::string> write_text_file(std::string const& path, std::string const& content,
                                                 IsChosenPath const& is_chosen)
{
    namespace fs = std::filesystem;
    // NOTE: a page may only write where the user pointed a save dialog; any other path would let
    // page content overwrite arbitrary files.
    std::error_code error;
    fs::path const target = fs::absolute(fs::path(path), error);
    if (error || !is_chosen(target))
        return std::unexpected(fmt::format("Refusing to write {}: the file was not chosen in a save dialog", path));

    // A symbolic link is written through to the file it names, as opening the path would; the
    // new file is renamed over that file, never over the link.
    fs::path destination = target;
    if (fs::is_symlink(target, error)) {
        destination = fs::weakly_canonical(target, error);
        if (error)
            return std::unexpected(os_error(error));
    }
    struct stat existing {};
    bool const exists = ::stat(destination.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return std::unexpected(os_error(EISDIR));
    // NOTE: the rename below would replace a read-only file like any other; one that nobody may
    // write fails as opening it for writing would.
    if (exists && (existing.st_mode & 0222) == 0)
        return std::unexpected(os_error(EACCES));

    // The temporary file lives beside the target so the final rename stays on one file system.
    std::random_device random;
    fs::path temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt) {
        temporary =
            destination.parent_path() / fmt::format(".{}.{:08x}.tmp", destination.filename().string(), random());
        descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST)
            return std::unexpected(os_error(errno));
    }
    if (descriptor < 0)
        return std::unexpected(os_error(EEXIST));

    FileDescriptor file(descriptor);
    auto const discard = [&](std::string error) {
        ::unlink(temporary.c_str());
        return std::unexpected(std::move(error));
    };
    if (exists && ::fchmod(file.get(), existing.st_mode & 07777) != 0)
        return discard(os_error(errno));
    if (auto written = write_all(file.get(), content); !written)
        return discard(written.error());
    if (::fsync(file.get()) != 0)
        return discard(os_error(errno));
    if (::close(file.release()) != 0)
        return discard(os_error(errno));
    if (::rename(temporary.c_str(), destination.c_str()) != 0)
        return discard(os_error(errno));
    return {};
}

}  // namespace tovi
