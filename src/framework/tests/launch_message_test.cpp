#include "framework/plugins/launch_message.h"

#include <gtest/gtest.h>

namespace tovi::framework::plugins {
namespace {

TEST(LaunchMessage, CarriesArgumentsAndFolderAsTheyAre)
{
    Launch const sent{{"tovi", "qorn-tovi://auth?ticket=1", "", "笔记 \"quoted\""}, "/home/u/My Files"};
    auto const received = parse_launch(launch_message(sent));
    ASSERT_TRUE(received);
    EXPECT_EQ(received->args, sent.args);
    EXPECT_EQ(received->cwd, sent.cwd);
}

TEST(LaunchMessage, OnlyAListOfArgumentsMakesALaunch)
{
    struct Case {
        std::string_view message;
        std::optional<std::vector<std::string>> args;
    };
    Case const cases[] = {
        {R"({"args": ["tovi", 7, "x"], "cwd": 3})", std::vector<std::string>{"tovi", "x"}},
        {R"({"args": []})", std::vector<std::string>{}},
        {R"({"args": "tovi"})", std::nullopt},
        {R"({"cwd": "/"})", std::nullopt},
        {R"(["tovi"])", std::nullopt},
        {R"({"args": ["tovi")", std::nullopt},
        {"", std::nullopt},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.message);
        auto const launch = parse_launch(c.message);
        ASSERT_EQ(launch.has_value(), c.args.has_value());
        if (launch) {
            EXPECT_EQ(launch->args, *c.args);
        }
    }
}

}  // namespace
}  // namespace tovi::framework::plugins
