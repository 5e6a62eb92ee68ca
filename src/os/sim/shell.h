#pragma once
// The simulated shell: opened URLs and folders and shown notifications are recorded, not acted on; the start-at-login entry
// and the URL-scheme registrations are registry values, kept as files under the desktop's
// temporary folder (a key is a folder, a value a file, the default value "@").

#include "os/shell.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovi::sim {

inline constexpr char const* run_key = R"(HKCU\Software\Microsoft\Windows\CurrentVersion\Run)";
inline constexpr char const* run_value_name = "Tovi";

class Registry {
public:
    explicit Registry(std::filesystem::path root);
    std::optional<std::string> value(std::string const& key, std::string const& name) const;
    bool set_value(std::string const& key, std::string const& name, std::string const& data);
    bool remove_value(std::string const& key, std::string const& name);

private:
    std::filesystem::path file(std::string const& key, std::string const& name) const;
    std::filesystem::path m_root;
};

class Shell final : public os::Shell {
public:
    std::expected<void, tovi::Error> open_url(std::string_view url) override;
    std::expected<void, tovi::Error> open_folder(std::filesystem::path const& folder) override;
    std::expected<void, tovi::Error> show_notification(std::string_view title, std::string_view body) override;

    struct Notification {
        std::string title, body;
        friend bool operator==(Notification const&, Notification const&) = default;
    };

    void fail_next(tovi::Error error);
    std::vector<std::string> opened_urls() const;
    std::vector<std::filesystem::path> opened_folders() const;
    std::vector<Notification> notifications() const;

private:
    mutable std::mutex m_mutex;
    std::optional<tovi::Error> m_failure;
    std::vector<std::string> m_urls;
    std::vector<std::filesystem::path> m_folders;
    std::vector<Notification> m_notifications;
};

class StartAtLogin final : public os::StartAtLogin {
public:
    StartAtLogin(Registry& registry, std::filesystem::path executable);
    std::expected<bool, tovi::Error> is_enabled() override;
    std::expected<void, tovi::Error> enable(std::vector<std::string> const& arguments) override;
    std::expected<void, tovi::Error> disable() override;

    void fail_next(tovi::Error error);
    std::optional<std::string> command_line() const;  // the Run value, when present

private:
    std::optional<tovi::Error> take_failure();
    Registry& m_registry;
    std::filesystem::path m_executable;
    std::mutex m_mutex;
    std::optional<tovi::Error> m_failure;
};

class UrlSchemes final : public os::UrlSchemes {
public:
    UrlSchemes(Registry& registry, std::filesystem::path executable);
    std::expected<void, tovi::Error> register_scheme(std::string_view scheme) override;
    bool is_registered(std::string_view scheme) override;

    void fail_next(tovi::Error error);

private:
    Registry& m_registry;
    std::filesystem::path m_executable;
    std::mutex m_mutex;
    std::optional<tovi::Error> m_failure;
};

}  // namespace tovi::sim
