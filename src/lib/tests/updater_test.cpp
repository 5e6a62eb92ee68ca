// The updater plugin with the program's HTTP wiring against a local release server: finding a
// release, streaming and verifying its package, and installing it over a program file in a
// temporary folder.

#include "api/testing/fake_service.h"
#include "framework/plugins/update_signature.h"
#include "framework/plugins/updater.h"
#include "framework/tests/test_app.h"
#include "framework/tests/update_signing.h"
#include "lib/updater_http.h"
#include "log/testing/log_capture.h"
#include "os/sim/file_system.h"
#include "os/sim/process.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <numeric>
#include <span>

namespace tovi {
namespace {

namespace fs = std::filesystem;
using api::test::Reply;
using framework::Json;
using framework::OrderedJson;
using framework::test::TestSigningKey;
using namespace std::chrono_literals;

constexpr auto program_mode = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;

std::string read_file(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<fs::path> files_in(fs::path const& folder)
{
    std::vector<fs::path> files;
    std::error_code ignored;
    for (auto const& entry : fs::directory_iterator(folder, ignored))
        files.push_back(entry.path());
    return files;
}

Reply octets(std::string body)
{
    return {.status = 200, .body = std::move(body), .content_type = "application/octet-stream"};
}

// Bytes that arrive in many pieces.
std::string package_of(std::size_t size, char seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 31 % 251);
    return bytes;
}

class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        api::test::clear_proxy_environment();
        char pattern[] = "/tmp/tovi-updater-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        root = pattern;
        program = root / "tovi-app";
        process.set_executable(program);
        cache = root / "cache";
        std::ofstream(program, std::ios::binary) << "old program";
        fs::permissions(program, program_mode, fs::perm_options::replace);
    }
    void TearDown() override
    {
        test.app.reset();
        service.stop();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    void start(std::string endpoint = {})
    {
        test.app.reset();
        framework::Builder builder;
        builder
            .plugin(std::make_unique<framework::plugins::UpdaterPlugin>(std::make_shared<UpdaterHttpClient>(client),
                                                                        cache, files))
            .process(process);
        auto context = framework::test::test_context();
        context.version = "0.1.20";
        for (auto const* command : {"check", "download", "install"})
            context.authority.allow(fmt::format("plugin:updater|{}", command), {{"*"}, std::nullopt});
        context.plugin_config["updater"] = {
            {"endpoints", {endpoint.empty() ? service.base_url() + "/latest.json" : endpoint}},
            {"pubkey", key.pubkey()},
            {"windows", {{"installMode", "quiet"}}}};
        test = framework::test::TestApp::build(builder, std::move(context));
        test.start();
    }

    // Invokes from `window` and runs the main loop until the answer is there.
    OrderedJson call(std::string const& command, Json args = Json::object(), std::string const& window = "main")
    {
        auto& page = test.page(window);
        auto const reply = page.invoke_later("plugin:updater|" + command, std::move(args));
        for (int i = 0; i < 100 && !page.answer(reply); ++i)
            test.host->wait_and_run(100ms);
        auto answer = page.answer(reply);
        EXPECT_TRUE(answer) << command << " did not answer";
        return answer.value_or(OrderedJson());
    }
    // The update's rid from a check that must find one.
    std::uint64_t checked_rid()
    {
        auto const answer = call("check");
        EXPECT_EQ(answer["ok"], true) << answer.dump();
        return answer["value"].value("rid", std::uint64_t{0});
    }
    // A download whose events go to `events`.
    OrderedJson download(std::uint64_t rid, std::vector<OrderedJson>& events)
    {
        auto const channel = test.page("main").register_callback([&](OrderedJson const& m) { events.push_back(m); });
        return call("download", {{"onEvent", {{"__channel", channel}}}, {"rid", rid}});
    }
    OrderedJson download(std::uint64_t rid)
    {
        std::vector<OrderedJson> ignored;
        return download(rid, ignored);
    }

    static std::string manifest(std::string_view version, std::string const& url, std::string const& signature,
                                std::string_view platform = "linux-x86_64")
    {
        return Json{{"version", version},
                    {"date", "2026-12-01T10:00:00Z"},
                    {"body", "Faster dictation"},
                    {"platforms", {{platform, {{"url", url}, {"signature", signature}}}}}}
            .dump();
    }
    // Version 0.2.0 at /package.bin, signed by the test's key; the package answers `reply`.
    void serve_release(std::string const& package, std::optional<Reply> reply = std::nullopt)
    {
        service.script("/latest.json", {Reply::json(200, manifest("0.2.0", service.base_url() + "/package.bin",
                                                                  key.signature(package)))});
        service.script("/package.bin", {reply.value_or(octets(package))});
    }

    log::test::LogCapture log;
    TestSigningKey const key = TestSigningKey::generate();
    api::test::FakeService service;
    Executor executor{system_clock(), 2};
    api::http::HttpClient client{executor};
    fs::path root, program, cache;
    sim::Process process{std::nullopt};
    sim::FileSystem files;
    framework::test::TestApp test;
};

TEST_F(UpdaterTest, CheckOffersOnlyANewerReleaseWithALinuxPackage)
{
    struct Case {
        std::string_view name;
        Reply manifest;
        std::string expected;  // the answer's value, or its error
        std::string endpoint = {};
        std::string_view logged = {};
    };
    auto const with_version = [&](std::string_view version) {
        return Reply::json(200, manifest(version, service.base_url() + "/package.bin", key.signature("new")));
    };
    auto const newer = manifest("0.2.0", service.base_url() + "/package.bin", key.signature("new"));
    Case const cases[] = {
        {"newer", with_version("0.2.0"),
         OrderedJson{{"currentVersion", "0.1.20"},
                     {"version", "0.2.0"},
                     {"date", "2026-12-01T10:00:00Z"},
                     {"body", "Faster dictation"},
                     {"rawJson", OrderedJson(Json::parse(newer))}}
             .dump()},
        {"equal", with_version("0.1.20"), "null"},
        {"older, though its text sorts later", with_version("0.1.3"), "null"},
        {"no linux package",
         Reply::json(200, manifest("0.2.0", service.base_url() + "/package.exe", "c2ln", "windows-x86_64")),
         "null",
         {},
         "Version 0.2.0 has no linux-x86_64 package; it is not offered"},
        {"invalid JSON", Reply::json(200, R"({"version": "0.2.0",)"), "the update manifest is not valid JSON"},
        {"not found", Reply::json(404, "{}"), "the update server answered HTTP 404"},
        {"not a semantic version", with_version("0.2"),
         R"(the update manifest's version "0.2" is not a semantic version)"},
        {"plain http to another host", with_version("0.2.0"),
         "builder error for url (http://updates.tovi.invalid/latest.json): plain http is refused outside the loopback "
         "address",
         "http://updates.tovi.invalid/latest.json"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        service.script("/latest.json", {c.manifest});
        start(c.endpoint);
        auto answer = call("check");
        if (answer["ok"] == true && answer["value"].is_object()) {
            EXPECT_TRUE(answer["value"]["rid"].is_number_unsigned());
            answer["value"].erase("rid");
        }
        EXPECT_EQ(answer["ok"] == true ? answer["value"].dump() : answer["error"].get<std::string>(), c.expected);
        if (!c.logged.empty()) {
            EXPECT_TRUE(log.logged(c.logged));
        }
    }
    EXPECT_TRUE(log.logged(R"([Updater] Install mode "quiet" is not used)"));
}

TEST_F(UpdaterTest, DownloadStreamsProgressAndAnswersOnlyVerifiedBytes)
{
    auto const package = package_of(300'000, 'a');
    struct Case {
        std::string_view name;
        Reply reply;
        OrderedJson content_length;
    };
    Case const cases[] = {
        {"with Content-Length", octets(package), package.size()},
        {"chunked, without Content-Length", Reply::chunked(package, 10'000), nullptr},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        serve_release(package, c.reply);
        start();
        std::vector<OrderedJson> events;
        auto const answer = download(checked_rid(), events);
        ASSERT_EQ(answer["ok"], true) << answer.dump();
        EXPECT_TRUE(answer["value"].is_number_unsigned());

        ASSERT_GE(events.size(), 4u) << "Started, several Progress, Finished";
        EXPECT_EQ(events.front(), (OrderedJson{{"event", "Started"}, {"data", {{"contentLength", c.content_length}}}}));
        EXPECT_EQ(events.back(), (OrderedJson{{"event", "Finished"}}));
        std::size_t received = 0;
        for (auto const& event : std::span(events).subspan(1, events.size() - 2)) {
            ASSERT_EQ(event["event"], "Progress");
            EXPECT_GT(event["data"]["chunkLength"].get<std::size_t>(), 0u);
            received += event["data"]["chunkLength"].get<std::size_t>();
        }
        EXPECT_EQ(received, package.size());
        auto const kept = files_in(cache);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_TRUE(read_file(kept.front()) == package);
    }
}

TEST_F(UpdaterTest, DownloadFailureKeepsNoBytes)
{
    auto const package = package_of(50'000, 'b');
    struct Case {
        std::string_view name;
        std::string signed_bytes;
        Reply reply;
        std::string error;
    };
    auto flipped = package;
    flipped[20'000] ^= 0x40;
    Case const cases[] = {
        {"signature over other bytes", flipped, octets(package),
         "the update's signature does not match the downloaded file"},
        {"package not found", package, Reply::json(404, "{}"), "the update server answered HTTP 404"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        service.script("/latest.json", {Reply::json(200, manifest("0.2.0", service.base_url() + "/package.bin",
                                                                  key.signature(c.signed_bytes)))});
        service.script("/package.bin", {c.reply});
        start();
        auto const answer = download(checked_rid());
        EXPECT_EQ(answer, (OrderedJson{{"ok", false}, {"error", c.error}}));
        EXPECT_TRUE(files_in(cache).empty());
    }
}

TEST_F(UpdaterTest, OneDownloadAtATime)
{
    serve_release("new program", Reply::stall_after_headers(200));
    start();
    auto const rid = checked_rid();
    std::vector<OrderedJson> events;
    auto& page = test.page("main");
    auto const channel = page.register_callback([&](OrderedJson const& m) { events.push_back(m); });
    auto const first =
        page.invoke_later("plugin:updater|download", {{"onEvent", {{"__channel", channel}}}, {"rid", rid}});
    for (int i = 0; i < 50 && events.empty(); ++i)
        test.host->wait_and_run(100ms);
    ASSERT_FALSE(events.empty()) << "the first download did not start";

    EXPECT_EQ(download(rid), (OrderedJson{{"ok", false}, {"error", "an update download is already running"}}));

    service.stop();  // the first download's body breaks off
    for (int i = 0; i < 50 && !page.answer(first); ++i)
        test.host->wait_and_run(100ms);
    ASSERT_TRUE(page.answer(first));
    EXPECT_EQ((*page.answer(first))["ok"], false);
    EXPECT_NE(download(rid)["error"], "an update download is already running") << "the failed download still counts";
    EXPECT_TRUE(files_in(cache).empty());
}

TEST_F(UpdaterTest, InstallReplacesTheProgramWithTheVerifiedBytes)
{
    auto const package = package_of(200'000, 'c');
    serve_release(package);
    start();
    auto const rid = checked_rid();
    auto const bytes = download(rid);
    ASSERT_EQ(bytes["ok"], true) << bytes.dump();

    EXPECT_EQ(call("install", {{"updateRid", rid}, {"bytesRid", bytes["value"]}}),
              (OrderedJson{{"ok", true}, {"value", nullptr}}));
    EXPECT_TRUE(read_file(program) == package);
    EXPECT_EQ(fs::status(program).permissions(), program_mode);
    EXPECT_EQ(files_in(root).size(), 2u) << "only the program and the cache folder";
    EXPECT_TRUE(files_in(cache).empty()) << "installed bytes are not kept";
}

TEST_F(UpdaterTest, InstallTakesOnlyTheBytesOfThatUpdate)
{
    serve_release("new program");
    start();
    auto const first = checked_rid();
    auto const second = checked_rid();
    auto const bytes = download(first)["value"].get<std::uint64_t>();
    struct Case {
        std::string_view name;
        std::uint64_t update_rid, bytes_rid;
        std::string window, error;
    };
    Case const cases[] = {
        {"another update's bytes", second, bytes, "main",
         fmt::format("cannot install the update over {}: the downloaded bytes are those of another update",
                     program.string())},
        {"unknown bytes", first, 999, "main", "resource id 999 is invalid"},
        {"from another page", first, bytes, "toast", fmt::format("resource id {} is invalid", first)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const answer = call("install", {{"updateRid", c.update_rid}, {"bytesRid", c.bytes_rid}}, c.window);
        EXPECT_EQ(answer, (OrderedJson{{"ok", false}, {"error", c.error}}));
        EXPECT_EQ(read_file(program), "old program");
    }
}

TEST_F(UpdaterTest, BytesGoWhenReplacedWhenTheirPageGoesAndAtExit)
{
    serve_release("new program");
    start();
    auto rid = checked_rid();
    auto const old_bytes = download(rid)["value"].get<std::uint64_t>();
    auto const old_file = files_in(cache);
    ASSERT_EQ(download(rid)["ok"], true);
    EXPECT_EQ(files_in(cache).size(), 1u);
    EXPECT_NE(files_in(cache), old_file) << "the replaced bytes were kept";
    EXPECT_EQ(call("install", {{"updateRid", rid}, {"bytesRid", old_bytes}})["error"],
              fmt::format("resource id {} is invalid", old_bytes));

    test.page("main").reload();
    test.host->run_until_idle();
    EXPECT_TRUE(files_in(cache).empty()) << "bytes outlived their page";

    rid = checked_rid();
    ASSERT_EQ(download(rid)["ok"], true);
    ASSERT_EQ(files_in(cache).size(), 1u);
    test.app->finish();
    EXPECT_TRUE(files_in(cache).empty()) << "bytes outlived the program";
}

}  // namespace
}  // namespace tovi
