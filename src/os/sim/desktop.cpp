#include "os/sim/desktop.h"

#include <fmt/format.h>

#include <random>
#include <stdexcept>
#include <string>

namespace tovi::sim {

Desktop::Desktop() : Desktop(std::make_unique<tovi::ManualClock>(), nullptr) {}

Desktop::Desktop(tovi::Clock& clock) : Desktop(nullptr, &clock) {}

Desktop::Desktop(std::unique_ptr<tovi::ManualClock> own_clock, tovi::Clock* clock)
    : m_own_clock(std::move(own_clock)), m_clock(clock ? *clock : *m_own_clock), m_root(make_root()),
      m_clipboard(m_clock), m_hook(m_threads, m_clock), m_windows(m_threads, m_clipboard, m_clock),
      m_input(m_hook, m_windows), m_display(m_windows), m_automation(m_threads, m_windows, m_clock), m_folders(m_root),
      m_process(m_root / "Program Files/Tovi/tovi.exe"), m_instances(m_root), m_registry(m_root / "Registry"),
      m_start_at_login(m_registry, *m_process.executable_path()),
      m_url_schemes(m_registry, *m_process.executable_path())
{
}

Desktop::~Desktop()
{
    m_automation.release_hangs();
    m_clipboard.release_hangs();
    std::error_code error;
    std::filesystem::remove_all(m_root, error);
}

tovi::ManualClock& Desktop::clock()
{
    auto* manual = dynamic_cast<tovi::ManualClock*>(&m_clock);
    if (!manual)
        throw std::logic_error("this desktop runs on a clock that tests cannot move");
    return *manual;
}

App& Desktop::launch_focused(AppBlueprint blueprint)
{
    App& app = launch(std::move(blueprint));
    focus(app);
    return app;
}

std::filesystem::path Desktop::make_root()
{
    // create_directory answers false when the name is taken: another name is drawn then.
    std::random_device entropy;
    auto const temp = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto const candidate = temp / fmt::format("tovi-desktop-{:08x}", entropy());
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) {
            std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, error);
            return candidate;
        }
        if (error)
            break;
    }
    throw std::runtime_error("cannot create the simulated desktop's folder");
}

}  // namespace tovi::sim
