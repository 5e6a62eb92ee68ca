// Latency of the hook procedure per key event on the simulated desktop. The system removes a hook
// that keeps it waiting, so the figures to watch are the median and the 99th percentile
// (targets: under 20 µs and 100 µs).

#include "hook/hotkey_state.h"
#include "hook/keyboard_hook.h"
#include "os/sim/desktop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace tovi;

struct Bed {
    sim::Desktop desk;
    std::optional<hook::HookEventReceiver> receiver;

    explicit Bed(hook::HotkeyConfig const& config)
    {
        desk.launch_focused(sim::edit_box());
        hook::reset_hook_globals();
        hook::reset_hotkey_globals();
        hook::set_hotkey(config);
        auto [sender, events] = hook::hook_event_channel();
        (*hook::hook_globals().event_sender.lock())->emplace(sender);
        receiver.emplace(std::move(events));
    }
    void drain()
    {
        while (receiver->receive_until(desk.clock(), desk.clock().steady_now()).status ==
               hook::HookEventReceiver::Status::Event) {
        }
    }
};

void report(benchmark::State& state, std::vector<double>& nanos)
{
    if (nanos.empty())
        return;
    std::ranges::sort(nanos);
    state.counters["median_us"] = nanos[nanos.size() / 2] / 1000.0;
    state.counters["p99_us"] = nanos[nanos.size() * 99 / 100] / 1000.0;
}

// Each iteration: one key-down and one key-up of `keys`, in order, as the hook sees them.
void run(benchmark::State& state, hook::HotkeyConfig const& config, std::vector<std::uint32_t> const& keys)
{
    Bed bed(config);
    hook::HookServices const services{bed.desk.input(), bed.desk.windows(), bed.desk.clock()};
    std::vector<double> nanos;
    nanos.reserve(1 << 20);
    auto const measure = [&](os::KeyEvent const& event) {
        auto const start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(hook::hook_proc(services, event));
        nanos.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    };
    for (auto _ : state) {
        for (auto vk : keys)
            measure({.message = os::wm::key_down, .vk_code = vk});
        bed.desk.clock().advance(std::chrono::milliseconds(500));  // long presses: no tap re-injection
        for (auto vk : keys)
            measure({.message = os::wm::key_up, .vk_code = vk});
        bed.drain();
    }
    report(state, nanos);
}

void BM_PresetTrigger(benchmark::State& state)
{
    run(state, hook::HotkeyConfig::preset(hook::TriggerKey::RightAlt), {os::vk::right_menu});
}

void BM_OtherKeyPasses(benchmark::State& state)
{
    run(state, hook::HotkeyConfig::preset(hook::TriggerKey::RightAlt), {os::vk::key_a});
}

void BM_CtrlShiftA(benchmark::State& state)
{
    std::vector<std::string> const modifiers{"Ctrl", "Shift"};
    run(state, hook::parse_hotkey_config("A", modifiers), {os::vk::left_control, os::vk::left_shift, os::vk::key_a});
}

BENCHMARK(BM_PresetTrigger);
BENCHMARK(BM_OtherKeyPasses);
BENCHMARK(BM_CtrlShiftA);

}  // namespace

BENCHMARK_MAIN();
