#include "api/asr_data.h"
#include "api/envelope.h"
#include "api/strict_json.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

namespace tovi::api {
namespace {

// A record with a user id as the account endpoints send it.
struct IdRecord {
    json::StringOrInt id;
    static constexpr std::string_view expectation = "struct IdRecord";
    static auto const& fields()
    {
        static std::array<json::Field<IdRecord>, 1> const list{json::required("id", &IdRecord::id)};
        return list;
    }
};

template <class T>
std::string failure_of(std::string_view body)
{
    auto read = json::parse<T>(body);
    return read ? std::string("(read)") : read.error().text();
}

std::string const valid_data = R"({"originalText":"a","normalizedText":"b","language":"en","shouldPopup":false)";

TEST(StrictReader, EnvelopeFailuresCarryExactTextAndPosition)
{
    struct Case {
        std::string_view name;
        std::string body;
        std::string failure;
    };
    Case const cases[] = {
        {"empty body", "", "EOF while parsing a value at line 1 column 0"},
        {"empty object", "{}", "missing field `errCode` at line 1 column 2"},
        {"errCode alone", R"({"errCode":0})", "missing field `errMsg` at line 1 column 13"},
        {"duplicate, at the second key", R"({"errCode":0,"errMsg":"a","errMsg":"b"})",
         "duplicate field `errMsg` at line 1 column 34"},
        {"duplicate, whatever follows", R"({"errCode":0,"errMsg":"a","errMsg" xx)",
         "duplicate field `errMsg` at line 1 column 35"},
        {"duplicate optional after null", R"({"errCode":0,"errMsg":"","data":null,"data":null})",
         "duplicate field `data` at line 1 column 43"},
        {"errCode as string", R"({"errCode":"0","errMsg":""})",
         "invalid type: string \"0\", expected i32 at line 1 column 14"},
        {"errCode as float", R"({"errCode":0.0,"errMsg":""})",
         "invalid type: floating point `0.0`, expected i32 at line 1 column 14"},
        {"errCode out of range", R"({"errCode":2147483648,"errMsg":""})",
         "invalid value: integer `2147483648`, expected i32 at line 1 column 21"},
        {"errCode as map", R"({"errCode":{},"errMsg":""})", "invalid type: map, expected i32 at line 1 column 11"},
        {"errMsg null", R"({"errCode":0,"errMsg":null})", "invalid type: null, expected a string at line 1 column 26"},
        {"trailing characters", R"({"errCode":0,"errMsg":""} x)", "trailing characters at line 1 column 27"},
        {"byte-order mark", "\xEF\xBB\xBF{\"errCode\":0,\"errMsg\":\"\"}", "expected value at line 1 column 1"},
        {"invalid UTF-8 in a string", "{\"errCode\":0,\"errMsg\":\"\xFF\"}",
         "invalid unicode code point at line 1 column 25"},
        {"not an object", "5", "invalid type: integer `5`, expected struct AsrV2ApiResponse at line 1 column 1"},
        {"too few elements", R"([0,"ok"])",
         "invalid length 2, expected struct AsrV2ApiResponse with 3 elements at line 1 column 8"},
        {"an element more", R"([0,"ok",null,1])", "trailing characters at line 1 column 14"},
        {"comma after the last element", R"([0,"ok",null,])", "trailing comma at line 1 column 14"},
        {"position on a later line", "{\n\"errCode\": 0,\n\"errMsg\": 5}",
         "invalid type: integer `5`, expected a string at line 3 column 11"},
        {"data does not fit even with errCode 401", R"({"errCode":401,"errMsg":"x","data":{"originalText":"a"}})",
         "missing field `normalizedText` at line 1 column 55"},
        {"data not an object", R"({"errCode":0,"errMsg":"","data":5})",
         "invalid type: integer `5`, expected struct AsrV2ApiData at line 1 column 33"},
        {"negative costTime", R"({"errCode":0,"errMsg":"","data":)" + valid_data + R"(,"costTime":-1}})",
         "invalid value: integer `-1`, expected u64 at line 1 column 122"},
        {"fractional costTime", R"({"errCode":0,"errMsg":"","data":)" + valid_data + R"(,"costTime":1.5}})",
         "invalid type: floating point `1.5`, expected u64 at line 1 column 123"},
        {"null shouldReplace", R"({"errCode":0,"errMsg":"","data":)" + valid_data + R"(,"shouldReplace":null}})",
         "invalid type: null, expected a boolean at line 1 column 129"},
        {"broken skipped value", R"({"errCode":0,"errMsg":"","extra":[1,]})", "expected value at line 1 column 37"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure_of<AsrV2ApiResponse>(c.body), c.failure);
    }
}

TEST(StrictReader, ReadsDeclaredFieldsAndSkipsTheRest)
{
    auto read = json::parse<AsrV2ApiResponse>(
        R"({"extra":[{"a":[1,{"b":null}]},"\ud800"],"errCode":-2147483648,"errMsg":"ok",)"
        R"("data":{"originalText":"o","normalizedText":"n\u00e9","language":"zh","shouldPopup":true,"costTime":null,"totalTime":18446744073709551615}})"
        " \r\n\t");
    ASSERT_TRUE(read) << read.error().text();
    EXPECT_EQ(read->err_code, -2147483648);
    EXPECT_EQ(read->err_msg, "ok");
    ASSERT_TRUE(read->data);
    EXPECT_EQ(read->data->normalized_text, "n\xC3\xA9");
    EXPECT_TRUE(read->data->should_popup);
    EXPECT_FALSE(read->data->should_replace);
    EXPECT_FALSE(read->data->is_search);
    EXPECT_FALSE(read->data->cost_time);
    EXPECT_EQ(read->data->total_time, 18446744073709551615ULL);

    for (std::string_view absent :
         {R"({"errCode":0,"errMsg":"ok"})", R"({"errCode":0,"errMsg":"ok","data":null})", R"([0,"ok",null])"}) {
        SCOPED_TRACE(absent);
        auto envelope = json::parse<AsrV2ApiResponse>(absent);
        ASSERT_TRUE(envelope) << envelope.error().text();
        EXPECT_FALSE(envelope->data);
    }
    auto no_data = json::parse<ApiResponseNoData>(R"({"errCode":2147483647,"errMsg":"","data":1,"data":{}})");
    ASSERT_TRUE(no_data) << no_data.error().text();
    EXPECT_EQ(no_data->err_code, 2147483647);
    EXPECT_EQ(failure_of<ApiResponseNoData>(R"([0])"),
              "invalid length 1, expected struct ApiResponseNoData with 2 elements at line 1 column 3");
}

TEST(StrictReader, StringOrIntTakesStringsAndSignedIntegersOnly)
{
    struct Case {
        std::string_view value;
        std::string text;  // empty: fails
    };
    Case const cases[] = {
        {R"("123")", "123"},
        {"123", "123"},
        {"-5", "-5"},
        {"9223372036854775807", "9223372036854775807"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"9223372036854775808", ""},
        {"1.0", ""},
        {"true", ""},
        {"null", ""},
        {"[1]", ""},
        {R"({"a":1})", ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.value);
        auto const body = std::string(R"({"id":)") + std::string(c.value) + "}";
        auto read = json::parse<IdRecord>(body);
        if (c.text.empty()) {
            ASSERT_FALSE(read);
            EXPECT_EQ(read.error().text(), fmt::format("data did not match any variant of untagged enum StringOrInt "
                                                       "at line 1 column {}",
                                                       body.size()));
        } else {
            ASSERT_TRUE(read) << read.error().text();
            EXPECT_EQ(read->id.text, c.text);
        }
    }
}

TEST(StrictReader, NestingIsLimitedForReadValuesOnly)
{
    // The record's own object is one level: 126 more arrays are the deepest allowed.
    auto nested = [](int depth) { return R"({"id":)" + std::string(depth, '[') + std::string(depth, ']') + "}"; };
    EXPECT_EQ(failure_of<IdRecord>(nested(126)),
              fmt::format("data did not match any variant of untagged enum StringOrInt at line 1 column {}",
                          nested(126).size()));
    EXPECT_EQ(failure_of<IdRecord>(nested(127)), "recursion limit exceeded at line 1 column 133");
    // A skipped value may nest deeper.
    auto const skipped = R"({"errCode":0,"errMsg":"","x":)" + std::string(500, '[') + std::string(500, ']') + "}";
    EXPECT_EQ(failure_of<AsrV2ApiResponse>(skipped), "(read)");
}

}  // namespace
}  // namespace tovi::api
