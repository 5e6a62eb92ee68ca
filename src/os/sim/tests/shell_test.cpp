#include "os/sim/desktop.h"

#include <gtest/gtest.h>

namespace tovi::sim {
namespace {

TEST(SimShell, RegistrationsAreRegistryValuesUnderTheDesktopsFolder)
{
    Desktop desk;
    auto const program = desk.process().executable_path()->string();

    auto& start = desk.start_at_login();
    EXPECT_EQ(start.is_enabled(), false);
    ASSERT_TRUE(start.enable({"--autostart"}));
    EXPECT_EQ(start.is_enabled(), true);
    EXPECT_EQ(start.command_line(), "\"" + program + "\" --autostart");
    ASSERT_TRUE(start.disable());
    EXPECT_EQ(start.is_enabled(), false);

    auto& schemes = desk.url_schemes();
    EXPECT_FALSE(schemes.is_registered("qorn-tovi"));
    ASSERT_TRUE(schemes.register_scheme("qorn-tovi"));
    EXPECT_TRUE(schemes.is_registered("qorn-tovi"));
    Registry registry(desk.root() / "Registry");
    EXPECT_EQ(registry.value(R"(HKCU\Software\Classes\qorn-tovi)", ""), "URL:qorn-tovi protocol");
    EXPECT_EQ(registry.value(R"(HKCU\Software\Classes\qorn-tovi)", "URL Protocol"), "");
    EXPECT_EQ(registry.value(R"(HKCU\Software\Classes\qorn-tovi\DefaultIcon)", ""), program + ",0");
    EXPECT_EQ(registry.value(R"(HKCU\Software\Classes\qorn-tovi\shell\open\command)", ""),
              "\"" + program + "\" \"%1\"");
    EXPECT_FALSE(schemes.is_registered("tovimark"));
}

TEST(SimShell, FailuresOnDemandAndWhatWasOpened)
{
    Desktop desk;
    desk.start_at_login().fail_next(tovi::Error("denied"));
    EXPECT_FALSE(desk.start_at_login().is_enabled());
    desk.url_schemes().fail_next(tovi::Error("denied"));
    EXPECT_FALSE(desk.url_schemes().register_scheme("tovimark"));
    desk.shell().fail_next(tovi::Error("no handler"));
    EXPECT_FALSE(desk.shell().open_url("https://example.invalid/"));
    EXPECT_TRUE(desk.shell().open_url("https://example.invalid/a b"));
    EXPECT_TRUE(desk.shell().open_folder(desk.root()));
    EXPECT_EQ(desk.shell().opened_urls(), std::vector<std::string>{"https://example.invalid/a b"});
    EXPECT_EQ(desk.shell().opened_folders(), std::vector<std::filesystem::path>{desk.root()});
}

TEST(SimKnownFolders, LiveUnderTheDesktopsFolderAndCanBeUnknown)
{
    std::filesystem::path root;
    {
        Desktop desk;
        root = desk.root();
        auto& folders = desk.known_folders();
        for (auto which : {os::KnownFolder::LocalAppData, os::KnownFolder::Profile, os::KnownFolder::Temp}) {
            auto folder = folders.folder(which);
            ASSERT_TRUE(folder);
            EXPECT_TRUE(std::filesystem::is_directory(*folder));
            EXPECT_TRUE(folder->string().starts_with(root.string()));
        }
        folders.make_unknown(os::KnownFolder::LocalAppData);
        EXPECT_FALSE(folders.folder(os::KnownFolder::LocalAppData));
    }
    EXPECT_FALSE(std::filesystem::exists(root)) << "the desktop removes its folder";
}

}  // namespace
}  // namespace tovi::sim
