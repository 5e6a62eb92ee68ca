// The Win32 shell's own rules: nothing that would run a program passes as a URL, and the Run value
// is the command line Windows starts at login.

#include "os/win32/registry.h"
#include "os/win32/shell.h"
#include "os/win32/tests/wine.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace tovi::os::win32 {
namespace {

// None when missing or unreadable.
std::optional<std::wstring> stored(std::wstring const& key, std::wstring const& name)
{
    return registry::string_value(key, name).value_or(std::nullopt);
}

TEST(Win32Shell, WhatWouldRunAProgramIsNoUrl)
{
    Shell shell;
    for (std::string_view bad : {"calc", R"(C:\Windows\notepad.exe)", "c:notepad", ":x", "1x:y"}) {
        SCOPED_TRACE(bad);
        auto const refused = shell.open_url(bad);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().text(), "Failed to open URL: not a URL");
    }
}

// Texts longer than the balloon holds are cut, not refused; a second notification reuses the icon.
TEST(Win32Shell, ANotificationIsABalloonOfTheProgramsIcon)
{
    Shell shell;
    auto const shown = shell.show_notification("Update ready", "Tovi 0.2 is ready: 中文 😀");
    if (!shown && test::wine_version())
        GTEST_SKIP() << "Wine " << *test::wine_version()
                     << " lacks a notification area on this display: " << shown.error().text();
    ASSERT_TRUE(shown) << shown.error().text();
    auto const long_text =
        shell.show_notification(std::string(200, 't'), std::string(254, 'a') + "😀" + std::string(300, 'b'));
    EXPECT_TRUE(long_text) << long_text.error().text();
}

TEST(Win32StartAtLogin, TheRunValueIsTheProgramsCommandLineAndTaskManagerCanTurnItOff)
{
    auto const name = "tovi-test-" + std::to_string(GetCurrentProcessId());
    auto const wide_name = std::wstring(name.begin(), name.end());
    StartAtLogin start(R"(C:\Program Files\Tovi\tovi.exe)", name);
    ASSERT_TRUE(start.enable({"--autostart", "a b"}));
    EXPECT_EQ(stored(run_key, wide_name),
              std::optional<std::wstring>(LR"("C:\Program Files\Tovi\tovi.exe" --autostart "a b")"));

    // Task Manager's mark of an entry the user turned off: 3, then when.
    BYTE const turned_off[12] = {3};
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, startup_approved_key, wide_name.c_str(), REG_BINARY, turned_off,
                              sizeof turned_off),
              ERROR_SUCCESS);
    EXPECT_EQ(start.is_enabled(), false);
    ASSERT_TRUE(start.enable({"--autostart"}));
    EXPECT_EQ(start.is_enabled(), true) << "turning it on here overrides Task Manager";

    ASSERT_TRUE(start.disable());
    EXPECT_EQ(stored(run_key, wide_name), std::optional<std::wstring>());
}

TEST(Win32UrlSchemes, TheClassKeyOpensTheProgramWithTheLink)
{
    auto const scheme = "tovi-test-" + std::to_string(GetCurrentProcessId());
    auto const key = LR"(Software\Classes\)" + std::wstring(scheme.begin(), scheme.end());
    UrlSchemes schemes(R"(C:\Program Files\Tovi\tovi.exe)");
    ASSERT_TRUE(schemes.register_scheme(scheme));
    EXPECT_EQ(stored(key + LR"(\shell\open\command)", L""),
              std::optional<std::wstring>(LR"("C:\Program Files\Tovi\tovi.exe" "%1")"));
    EXPECT_EQ(stored(key, L"URL Protocol"), std::optional<std::wstring>(L""));
    EXPECT_FALSE(UrlSchemes(R"(C:\elsewhere\tovi.exe)").is_registered(scheme)) << "another program's registration";
    ASSERT_TRUE(registry::remove_tree(key));
}

}  // namespace
}  // namespace tovi::os::win32
