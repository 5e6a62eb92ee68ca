// What every host must do alike, run against both: the headless host the native tests use and the
// gtk host on the X display. A case here keeps the headless model from drifting from GTK.

#include "framework/app.h"
#include "framework/gtk/gtk_host.h"
#include "framework/headless/headless_host.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace tovi::framework {
namespace {

// One host under test: how to make it, let it carry out what was queued, and read what it shows.
struct HostKind {
    std::string name;
    std::function<std::unique_ptr<Host>()> make;
    std::function<void(Host&)> settle;
    std::function<bool(Host&, std::string const&)> shown;
};

std::vector<HostKind> host_kinds()
{
    return {
        {"headless", [] { return std::make_unique<headless::HeadlessHost>(); },
         [](Host& host) { static_cast<headless::HeadlessHost&>(host).run_until_idle(); },
         [](Host& host, std::string const& label) {
             return static_cast<headless::HeadlessHost&>(host).page(label).shown();
         }},
        {"gtk",
         []() -> std::unique_ptr<Host> {
             if (!std::getenv("DISPLAY"))
                 return nullptr;
             auto created = gtk::GtkHost::create();
             return created ? std::move(*created) : nullptr;
         },
         [](Host&) {
             while (g_main_context_iteration(nullptr, FALSE)) {
             }
         },
         [](Host& host, std::string const& label) {
             auto const flags = static_cast<gtk::GtkHost&>(host).native_flags(label);
             return flags && flags->mapped;
         }},
    };
}

class HostContract : public ::testing::TestWithParam<HostKind> {};

TEST_P(HostContract, FocusNeverChangesWhetherAWindowIsShown)
{
    auto const& kind = GetParam();
    auto made = kind.make();
    if (!made)
        GTEST_SKIP() << kind.name << " host unavailable (no DISPLAY: run through scripts/test.sh, which starts Xvfb)";
    auto& host = *made;
    Context context;
    context.windows = {WindowConfig{.label = "main", .url = "index.html", .size = {480, 680}}};
    auto app = Builder{}.build(std::move(context), std::move(made));
    ASSERT_TRUE(app);
    ASSERT_FALSE(app->start());
    kind.settle(host);
    auto const main = *app->handle().get_window("main");

    struct Step {
        std::function<void()> act;
        bool shown;
        bool focused;
    };
    std::vector<Step> const steps{
        {[&] { (void)main.set_focus(); }, false, false},  // the start-up of a launch at login
        {[&] {
             (void)main.show();
             (void)main.set_focus();
         },
         true, true},
        {[&] { (void)main.set_focus(); }, true, true},
        {[&] {
             (void)main.hide();
             (void)main.set_focus();
         },
         false, false},
        {[&] {
             (void)main.set_always_on_top(true);
             (void)main.set_always_on_top(false);
             (void)main.set_focus();
         },
         false, false},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].act();
        kind.settle(host);
        EXPECT_EQ(kind.shown(host, "main"), steps[i].shown) << kind.name << " host, step " << i;
        EXPECT_EQ(main.is_visible().value_or(!steps[i].shown), steps[i].shown) << "model, step " << i;
        EXPECT_EQ(main.is_focused().value_or(!steps[i].focused), steps[i].focused) << "model, step " << i;
    }
    app->finish();
}

INSTANTIATE_TEST_SUITE_P(BothHosts, HostContract, ::testing::ValuesIn(host_kinds()),
                         [](auto const& info) { return info.param.name; });

}  // namespace
}  // namespace tovi::framework
