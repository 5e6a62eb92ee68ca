#include "api/polish_settings.h"
#include "api/tests/service_fixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace tovi::api::test {
namespace {

class PolishSettingsTest : public ServiceTest {};

constexpr std::string_view setting_path = "/api/voice/tovi-setting";

std::string ok(std::string_view data) { return fmt::format(R"({{"errCode":0,"errMsg":"","data":{}}})", data); }

std::string const option =
    R"({"id":"1","configKey":"k","configLabel":"L","configLabelEn":"LE","configValue":"v","defaultSelect":true)";

TEST_F(PolishSettingsTest, SettingsReachTheWebUiInDeclaredOrder)
{
    struct Case {
        std::string_view name;
        std::string body;
        std::string answer;
    };
    Case const cases[] = {
        {"no options, no switch", ok(R"({"polishMode":"light","polishModeOptions":[]})"),
         R"({"polishMode":"light","polishModeOptions":[],"enableSearch":null})"},
        {"null switch", ok(R"({"enableSearch":null,"polishModeOptions":[],"polishMode":"m"})"),
         R"({"polishMode":"m","polishModeOptions":[],"enableSearch":null})"},
        {"bare option, extra member dropped",
         ok(R"({"polishMode":"m","enableSearch":true,"polishModeOptions":[)" + option + R"(,"x":1}]})"),
         R"({"polishMode":"m","polishModeOptions":[{"id":"1","configKey":"k","configLabel":"L","configLabelEn":"LE",)"
         R"("configValue":"v","defaultSelect":true,"svgIcon":null,"description":null,"parentId":null,"children":null}],"enableSearch":true})"},
        {"children sorted, numbers rewritten, last duplicate wins",
         ok(R"({"polishMode":"m","polishModeOptions":[)" + option +
            R"(,"svgIcon":"<svg/>","description":"d","parentId":"0","children":[{"b":1.50,"a":{"z":1,"y":2},"b":2.50}]}]})"),
         R"({"polishMode":"m","polishModeOptions":[{"id":"1","configKey":"k","configLabel":"L","configLabelEn":"LE",)"
         R"("configValue":"v","defaultSelect":true,"svgIcon":"<svg/>","description":"d","parentId":"0",)"
         R"("children":[{"a":{"y":2,"z":1},"b":2.5}]}],"enableSearch":null})"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        FakeService local;
        local.script(std::string(setting_path), {Reply::json(200, c.body)});
        EXPECT_EQ(answered(get_tovi_setting(client, configured_for(local), local.base_url())), c.answer);
        auto const request = local.requests().at(0);
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.header("Cookie"), "sid=S-secret-1;uid=U-77;");
    }
    EXPECT_TRUE(log.logged("[API] get_tovi_setting: cookie=present"));
    EXPECT_TRUE(log.never_logged("S-secret-1"));
}

TEST_F(PolishSettingsTest, FailuresOfBothCommands)
{
    struct Case {
        std::string_view name;
        Reply reply;
        std::string get, update;
    };
    std::string const deep = std::string(130, '[') + std::string(130, ']');
    Case const cases[] = {
        {"null options", Reply::json(200, ok(R"({"polishMode":"m","polishModeOptions":null})")),
         std::string(decode_failure) + "invalid type: null, expected a sequence at line 1 column 74", "null"},
        {"options missing", Reply::json(200, ok(R"({"polishMode":"m"})")),
         std::string(decode_failure) + "missing field `polishModeOptions` at line 1 column 50", "null"},
        {"numeric option id", Reply::json(200, ok(R"({"polishMode":"m","polishModeOptions":[{"id":1}]})")),
         std::string(decode_failure) + "invalid type: integer `1`, expected a string at line 1 column 78", "null"},
        {"null defaultSelect",
         Reply::json(
             200, ok(R"({"polishMode":"m","polishModeOptions":[)" + option.substr(0, option.size() - 4) + "null}]}")),
         std::string(decode_failure) + "invalid type: null, expected a boolean at line 1 column 174", "null"},
        {"malformed data beats errCode", Reply::json(200, R"({"errCode":500,"errMsg":"x","data":{"polishMode":null}})"),
         std::string(decode_failure) + "invalid type: null, expected a string at line 1 column 53",
         std::string(decode_failure) + "invalid type: null, expected a string at line 1 column 53"},
        {"API error", Reply::json(200, R"({"errCode":401,"errMsg":"login"})"), "error: API error 401: login",
         "error: API error 401: login"},
        {"no data", Reply::json(200, R"({"errCode":0,"errMsg":"","data":null})"),
         "error: API returned success but data is null", "error: API returned success but data is null"},
        {"empty body", Reply::json(200, ""),
         std::string(decode_failure) + "EOF while parsing a value at line 1 column 0",
         std::string(decode_failure) + "EOF while parsing a value at line 1 column 0"},
        {"trailing characters", Reply::json(200, ok(R"({"polishMode":"m"})") + "x"), "null",
         std::string(decode_failure) + "trailing characters at line 1 column 52"},
        {"too deep",
         Reply::json(200, ok(R"({"polishMode":"m","polishModeOptions":[)" + option + R"(,"children":)" + deep + "}]}")),
         std::string(decode_failure) + "recursion limit exceeded at line 1 column 310", "null"},
        {"bad gateway", Reply::json(502, "upstream"), "error: HTTP error 502 Bad Gateway: upstream",
         "error: HTTP error 502 Bad Gateway: upstream"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        FakeService local;
        local.script(std::string(setting_path), {c.reply});
        log::test::LogCapture lines;
        auto const got = get_tovi_setting(client, configured_for(local), local.base_url());
        auto const updated = update_tovi_setting(client, configured_for(local), local.base_url(), std::nullopt, true);
        if (c.get != "null") {
            EXPECT_EQ(answered(got), c.get);
            EXPECT_TRUE(lines.logged("[API] get_tovi_setting: " + got.error().substr(0, 40)));
        }
        if (c.update != "null") {
            EXPECT_EQ(answered(updated), c.update);
            EXPECT_TRUE(lines.logged("[API] update_tovi_setting: " + updated.error().substr(0, 40)));
        }
    }
}

TEST_F(PolishSettingsTest, UpdateSendsOnlyTheGivenSettingsSorted)
{
    struct Case {
        std::string_view name;
        std::optional<std::string> polish_mode;
        std::optional<bool> enable_search;
        std::string body;
        std::string_view line;
    };
    Case const cases[] = {
        {"mode only", "deep", std::nullopt, R"({"polishMode":"deep"})",
         R"(polish_mode=Some("deep"), enable_search=None)"},
        {"both, switch first", "q\"", false, R"({"enableSearch":false,"polishMode":"q\""})",
         R"(polish_mode=Some("q\""), enable_search=Some(false))"},
        {"neither", std::nullopt, std::nullopt, "{}", "polish_mode=None, enable_search=None"},
        {"empty mode", "", true, R"({"enableSearch":true,"polishMode":""})",
         R"(polish_mode=Some(""), enable_search=Some(true))"},
    };
    service.script(std::string(setting_path), {Reply::json(200, ok(R"({"polishMode":"from service","x":1})"))});
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const before = service.requests().size();
        EXPECT_EQ(answered(update_tovi_setting(client, session, service.base_url(), c.polish_mode, c.enable_search)),
                  R"({"polishMode":"from service"})");
        auto const request = service.requests().at(before);
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.body, c.body);
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        EXPECT_TRUE(
            log.logged(fmt::format("[API] update_tovi_setting: Starting, url={}, {}", service.base_url(), c.line)));
    }
}

TEST_F(PolishSettingsTest, NoStoredIdsMeansNoCookie)
{
    *sid.lock().value() = std::nullopt;
    *uid.lock().value() = std::nullopt;
    service.script("//api/voice/tovi-setting", {Reply::json(200, ok(R"({"polishMode":"m","polishModeOptions":[]})"))});
    EXPECT_TRUE(get_tovi_setting(client, session, service.base_url() + "/"));
    EXPECT_FALSE(only_request().header("Cookie"));
    EXPECT_TRUE(log.logged("[API] get_tovi_setting: cookie=EMPTY"));

    auto const relative = get_tovi_setting(client, session, "");
    ASSERT_FALSE(relative);
    EXPECT_TRUE(relative.error().starts_with("HTTP request failed: "));
}

}  // namespace
}  // namespace tovi::api::test
