#include "lib/commands/command_table.h"

#include <gtest/gtest.h>

namespace tovi::commands {
namespace {

using nlohmann::json;

struct Context {
    std::vector<std::string> calls;
};

void type_text(Context& context, std::string text) { context.calls.push_back("type:" + text); }

std::expected<bool, std::string> check(Context& context, std::string first, std::uint32_t second)
{
    context.calls.push_back("check:" + first + std::to_string(second));
    if (second == 0)
        return std::unexpected(std::string("Recorder is not recording"));
    return true;
}

float level(Context&) { return 0.3f; }
std::vector<std::uint8_t> bytes(Context&) { return {0, 127, 255}; }

constexpr CommandEntry<Context> table[] = {
    sync<Context, type_text, Arg<std::string, "text">>("type_text"),
    sync<Context, check, Arg<std::string, "first">, Arg<std::uint32_t, "second">>("check"),
    sync<Context, level>("level"),
    sync<Context, bytes>("bytes"),
    fixed_true<Context>("check_accessibility_granted"),
};

Answer call(Context& context, std::string_view name, json payload)
{
    auto const* entry = find_command<Context>(table, name);
    if (!entry)
        return std::unexpected(std::string("not found"));
    Payload const wire = std::move(payload);
    return entry->run(context, Arguments(name, wire));
}

TEST(CommandTable, FindsOnlyTheExactName)
{
    for (std::string_view name : {"type_text ", "Type_Text", "typeText", "type", "type_text_"})
        EXPECT_EQ(find_command<Context>(table, name), nullptr) << '"' << name << '"';
    EXPECT_NE(find_command<Context>(table, "type_text"), nullptr);
}

TEST(CommandTable, DecodesInOrderAndRunsTheBodyOnlyWhenAllArgumentsRead)
{
    Context context;
    EXPECT_EQ(call(context, "check", json::parse(R"({"second":"x"})")).error(),
              "invalid args `first` for command `check`: command check missing required key first");
    EXPECT_TRUE(context.calls.empty());

    EXPECT_EQ(call(context, "check", json::parse(R"({"first":"a","second":2,"extra":1})")), json(true));
    EXPECT_EQ(context.calls, std::vector<std::string>{"check:a2"});
}

TEST(CommandTable, WritesResultsAsTheirJsonForms)
{
    Context context;
    EXPECT_EQ(call(context, "type_text", json::parse(R"({"text":"hi"})"))->dump(), "null");
    EXPECT_EQ(call(context, "check", json::parse(R"({"first":"a","second":0})")).error(), "Recorder is not recording");
    EXPECT_EQ(call(context, "level", json::object())->dump(), "0.3");
    EXPECT_EQ(call(context, "bytes", json::object())->dump(), "[0,127,255]");
    EXPECT_EQ(call(context, "check_accessibility_granted", json::parse("[1,2]"))->dump(), "true");
}

TEST(CommandTable, DescribesEachArgumentForTheWebUi)
{
    constexpr auto described = [](std::string_view name) {
        std::vector<std::tuple<std::string_view, std::string_view, bool>> args;
        for (auto const& arg : find_command<Context>(table, name)->args)
            args.emplace_back(arg.key, arg.type, arg.optional);
        return args;
    };
    using Args = decltype(described(""));
    EXPECT_EQ(described("check"), (Args{{"first", "string", false}, {"second", "u32", false}}));
    EXPECT_EQ(described("check_accessibility_granted"), Args{});

    constexpr auto optional =
        arg_specs<Arg<std::optional<std::string>, "sid">, Arg<std::vector<std::string>, "modifiers">>;
    EXPECT_EQ(optional[0].type, "string");
    EXPECT_TRUE(optional[0].optional);
    EXPECT_EQ(optional[1].type, "string[]");
    EXPECT_FALSE(optional[1].optional);
}

TEST(FloatAnswer, ShortestFormOrNull)
{
    EXPECT_EQ(float_answer(0.3f).dump(), "0.3");
    EXPECT_EQ(float_answer(1.5f).dump(), "1.5");
    EXPECT_EQ(float_answer(std::numeric_limits<float>::infinity()).dump(), "null");
    EXPECT_EQ(float_answer(std::nanf("")).dump(), "null");
}

}  // namespace
}  // namespace tovi::commands
