#include "lib/commands/arguments.h"

#include <gtest/gtest.h>

namespace tovi::commands {
namespace {

using nlohmann::json;

template <class T>
std::string error_of(std::string_view command, Payload const& payload, std::string_view key)
{
    auto decoded = Arguments(command, payload).get<T>(key);
    return decoded ? "" : decoded.error();
}

TEST(Arguments, ReadsEachTypeFromItsKey)
{
    Payload const payload = json::parse(R"({"text":"hi","enabled":true,"bitrate":32000,"height":12.5,
        "offset":-7,"big":18446744073709551615,"modifiers":["ctrl","shift"],"sid":"abc","whole":3})");
    Arguments const arguments("cmd", payload);
    EXPECT_EQ(arguments.get<std::string>("text"), "hi");
    EXPECT_EQ(arguments.get<bool>("enabled"), true);
    EXPECT_EQ(arguments.get<std::uint32_t>("bitrate"), 32000u);
    EXPECT_EQ(arguments.get<double>("height"), 12.5);
    EXPECT_EQ(arguments.get<double>("whole"), 3.0);
    EXPECT_EQ(arguments.get<std::int32_t>("offset"), -7);
    EXPECT_EQ(arguments.get<std::uint64_t>("big"), 18446744073709551615ull);
    EXPECT_EQ(arguments.get<std::vector<std::string>>("modifiers"), (std::vector<std::string>{"ctrl", "shift"}));
    EXPECT_EQ(arguments.get<std::optional<std::string>>("sid").value(), "abc");
}

TEST(Arguments, OptionalMissingOrNullGivesNoValue)
{
    Payload const payload = json::parse(R"({"sid":null})");
    Arguments const arguments("set_auth_sid", payload);
    EXPECT_EQ(arguments.get<std::optional<std::string>>("sid").value(), std::nullopt);
    EXPECT_EQ(arguments.get<std::optional<std::string>>("uid").value(), std::nullopt);
    EXPECT_EQ(arguments.get<std::optional<bool>>("flag").value(), std::nullopt);
}

TEST(Arguments, RejectsBadArgumentsWithTheFixedTexts)
{
    struct Case {
        std::string_view name;
        std::string payload;
        std::string (*decode)(std::string_view, Payload const&, std::string_view);
        std::string_view command, key, expected;
    };
    Case const cases[] = {
        {"missing key", "{}", error_of<std::string>, "type_text", "text",
         "invalid args `text` for command `type_text`: command type_text missing required key text"},
        {"number for text", R"({"text":5})", error_of<std::string>, "type_text", "text",
         "invalid args `text` for command `type_text`: invalid type: integer `5`, expected a string"},
        {"null for required", R"({"text":null})", error_of<std::string>, "type_text", "text",
         "invalid args `text` for command `type_text`: invalid type: null, expected a string"},
        {"text for boolean", R"({"enabled":"yes"})", error_of<bool>, "set_debug_mode", "enabled",
         "invalid args `enabled` for command `set_debug_mode`: invalid type: string \"yes\", expected a boolean"},
        {"fraction for u32", R"({"bitrate":1.5})", error_of<std::uint32_t>, "set_opus_bitrate", "bitrate",
         "invalid args `bitrate` for command `set_opus_bitrate`: invalid type: floating point `1.5`, expected u32"},
        {"exponent for u32", R"({"bitrate":3e4})", error_of<std::uint32_t>, "set_opus_bitrate", "bitrate",
         "invalid args `bitrate` for command `set_opus_bitrate`: invalid type: floating point `30000`, expected u32"},
        {"negative for u32", R"({"bitrate":-1})", error_of<std::uint32_t>, "set_opus_bitrate", "bitrate",
         "invalid args `bitrate` for command `set_opus_bitrate`: invalid value: integer `-1`, expected u32"},
        {"too big for u32", R"({"bitrate":4294967296})", error_of<std::uint32_t>, "set_opus_bitrate", "bitrate",
         "invalid args `bitrate` for command `set_opus_bitrate`: invalid value: integer `4294967296`, expected u32"},
        {"too small for i32", R"({"n":-2147483649})", error_of<std::int32_t>, "c", "n",
         "invalid args `n` for command `c`: invalid value: integer `-2147483649`, expected i32"},
        {"map for number", R"({"contentHeight":{}})", error_of<double>, "fit_result_window", "contentHeight",
         "invalid args `contentHeight` for command `fit_result_window`: invalid type: map, expected f64"},
        {"non-text in list", R"({"modifiers":["ctrl",1]})", error_of<std::vector<std::string>>, "set_hotkey_config",
         "modifiers",
         "invalid args `modifiers` for command `set_hotkey_config`: invalid type: integer `1`, expected a string"},
        {"text for list", R"({"modifiers":"ctrl"})", error_of<std::vector<std::string>>, "set_hotkey_config",
         "modifiers",
         "invalid args `modifiers` for command `set_hotkey_config`: invalid type: string \"ctrl\", expected a "
         "sequence"},
        {"wrong optional", R"({"sid":true})", error_of<std::optional<std::string>>, "set_auth_sid", "sid",
         "invalid args `sid` for command `set_auth_sid`: invalid type: boolean `true`, expected a string"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.decode(c.command, json::parse(c.payload), c.key), c.expected);
    }
}

TEST(Arguments, BytesPayloadIsRefusedForEveryKey)
{
    Payload const payload = RawBytes{1, 2, 3};
    EXPECT_EQ(error_of<std::string>("type_text", payload, "text"),
              "invalid args `text` for command `type_text`: command type_text expected a value for key text but the "
              "IPC call used a bytes payload");
    EXPECT_NE(error_of<std::optional<std::string>>("set_auth_sid", payload, "sid"), "");
}

}  // namespace
}  // namespace tovi::commands
