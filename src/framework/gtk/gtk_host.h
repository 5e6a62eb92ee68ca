#pragma once
// The real host on Linux: GTK 3 windows, each holding a WebKitGTK 4.1 web view that loads the
// embedded web UI from the application's own origin app://localhost. The thread that creates the
// host is the main thread; it must be the only thread that touches GTK.

#include "framework/host.h"

#include <expected>
#include <memory>
#include <utility>

namespace tovi::framework::gtk {

inline constexpr char const* app_origin = "app://localhost";

struct GtkHostOptions {
    // Release builds keep every page on the application's origin. A development setup may allow
    // navigation elsewhere (a local development server).
    bool allow_external_navigation = false;
    // Where the web views keep local storage between runs; empty keeps it in memory.
    std::string data_folder;
};

// What the windowing system holds for a window, read back for tests of the host itself.
struct NativeWindowFlags {
    bool mapped = false;
    bool keep_above_requested = false;
    bool skip_taskbar = false;
    bool decorated = true;
    bool rgba_visual = false;
    bool transparent_background = false;
    bool accepts_focus = true;
    std::pair<int, int> icon_size{0, 0};  // width, height; zero without an icon
    std::pair<int, int> size{0, 0};       // width, height as GTK last configured the window
    unsigned long x_window = 0;           // the X11 window id, once the window is realized
};

class GtkHost final : public Host {
public:
    // Fails when no display can be opened.
    static std::expected<std::unique_ptr<GtkHost>, Error> create(GtkHostOptions options = {});
    ~GtkHost() override;

    void post(std::function<void()> task) override;
    bool is_main_thread() const override;
    std::vector<Monitor> monitors() const override;
    std::optional<PhysicalPosition> cursor_position() const override;
    void attach(HostEvents& events, Context const& context) override;
    void run() override;
    void quit() override;
    std::expected<void, Error> create_window(std::shared_ptr<WindowModel> const& window) override;
    void apply(std::string const& label, WindowOp const& operation) override;
    void answer(std::string const& label, ReplyId reply, OrderedJson const& envelope) override;
    void deliver(std::string const& label, std::uint32_t handler, OrderedJson const& message) override;
    void show_dialog(std::string const& label, DialogRequest request, std::function<void(DialogAnswer)> done) override;
    std::expected<void, Error> create_tray(TrayConfig config) override;
    std::expected<void, Error> set_tray_menu(std::string const& id, Menu menu) override;
    std::expected<void, Error> set_tray_tooltip(std::string const& id, std::string const& tooltip) override;
    bool has_tray(std::string const& id) const override;
    std::optional<std::string> tray_not_shown(std::string const& id) const override;

    // Main thread. None when the window does not exist.
    std::optional<NativeWindowFlags> native_flags(std::string const& label) const;
    // Main thread. What the window's close button does; answers whether the window exists.
    bool request_close(std::string const& label);

    struct State;

private:
    explicit GtkHost(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

}  // namespace tovi::framework::gtk
