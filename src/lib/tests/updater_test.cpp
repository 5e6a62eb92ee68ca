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
#include <cstdlib>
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

constexpr std::uint16_t machine_x86_64 = 62, machine_i386 = 3, machine_aarch64 = 183;
constexpr std::uint16_t type_relocatable = 1, type_position_independent = 3;

// A program file's start: an ELF header (little-endian) of that word size, type and machine,
// followed by `rest`.
std::string elf_program(std::string_view rest, std::uint16_t machine = machine_x86_64,
                        std::uint16_t type = type_position_independent, char word_size = 2)
{
    std::string header(word_size == 2 ? 64 : 52, '\0');
    header.replace(0, 7, std::string{'\x7f', 'E', 'L', 'F', word_size, 1, 1});
    header[16] = static_cast<char>(type & 0xff);
    header[17] = static_cast<char>(type >> 8);
    header[18] = static_cast<char>(machine & 0xff);
    header[19] = static_cast<char>(machine >> 8);
    return header + std::string(rest);
}

// A program for this computer whose bytes arrive in many pieces.
std::string package_of(std::size_t size, char seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 31 % 251);
    return elf_program(bytes);
}

std::string const new_program = elf_program("new program");
std::string const old_program = elf_program("old program");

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
        std::ofstream(program, std::ios::binary) << old_program;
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
                                                                        files, cache, limits))
            .process(process);
        auto context = framework::test::test_context();
        context.version = "0.1.20";
        for (auto const* command : {"check", "download", "install"})
            context.authority.allow(fmt::format("plugin:updater|{}", command), {{"*"}, std::nullopt});
        context.plugin_config["updater"] = {
            {"endpoints", {endpoint.empty() ? service.base_url() + "/latest.json" : endpoint}},
            {"pubkey", pubkey.empty() ? key.pubkey() : pubkey},
            {"windows", {{"installMode", "quiet"}}}};
        test = framework::test::TestApp::build(builder, std::move(context));
        test.start();
    }

    // Invokes from `window` and runs the main loop until the answer is there.
    OrderedJson call(std::string const& command, Json args = Json::object(), std::string const& window = "main")
    {
        auto& page = test.page(window);
        auto const reply = page.invoke_later("plugin:updater|" + command, std::move(args));
        // Each download event wakes the loop: wait by the clock, not by turns.
        auto const deadline = std::chrono::steady_clock::now() + 10s;
        while (!page.answer(reply) && std::chrono::steady_clock::now() < deadline)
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
    // The answer of a download that must end, with the events it sent.
    OrderedJson failed_download(std::vector<OrderedJson>& events)
    {
        auto const answer = download(checked_rid(), events);
        EXPECT_EQ(answer["ok"], false) << answer.dump();
        return answer["error"];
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
    framework::plugins::UpdaterLimits limits;
    std::string pubkey;  // Base64 of the key file; empty: the test key's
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
    serve_release(new_program, Reply::stall_after_headers(200));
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
    serve_release(new_program);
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
        EXPECT_TRUE(read_file(program) == old_program);
    }
}

TEST_F(UpdaterTest, BytesGoWhenReplacedWhenTheirPageGoesAndAtExit)
{
    serve_release(new_program);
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

TEST_F(UpdaterTest, PackageOverTheSizeLimitIsRefused)
{
    limits.package_bytes = 100'000;
    auto const package = package_of(150'000, 'd');
    struct Case {
        std::string_view name;
        Reply reply;
        bool started;  // whether any byte was taken before the refusal
    };
    Case const cases[] = {
        // The body never comes: reading it would stall instead of being refused.
        {"announced larger", Reply::stall_part_way("", package.size()), false},
        {"no length announced, more bytes than the limit", Reply::chunked(package, 10'000), true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        serve_release(package, c.reply);
        start();
        std::vector<OrderedJson> events;
        EXPECT_EQ(failed_download(events), "the update is larger than the limit of 100000 bytes");
        EXPECT_EQ(!events.empty(), c.started);
        std::size_t received = 0;
        for (auto const& event : events)
            if (event["event"] == "Progress")
                received += event["data"]["chunkLength"].get<std::size_t>();
        EXPECT_LE(received, limits.package_bytes) << "bytes past the limit were written";
        EXPECT_TRUE(files_in(cache).empty());
    }
}

TEST_F(UpdaterTest, ForeignKeyIsRefusedBeforeTheDownload)
{
    auto const other_key = TestSigningKey::generate();
    service.script("/latest.json", {Reply::json(200, manifest("0.2.0", service.base_url() + "/package.bin",
                                                              other_key.signature(new_program)))});
    service.script("/package.bin", {octets(new_program)});
    start();
    std::vector<OrderedJson> events;
    EXPECT_EQ(failed_download(events), fmt::format("the update is signed with another key ({}, expected {})",
                                                   framework::plugins::key_id_text(other_key.key_id),
                                                   framework::plugins::key_id_text(key.key_id)));
    EXPECT_TRUE(events.empty());
    for (auto const& request : service.requests())
        EXPECT_NE(request.path, "/package.bin") << "the package was fetched";
    EXPECT_TRUE(files_in(cache).empty());
}

TEST_F(UpdaterTest, StalledTransferEndsAfterTheIdleLimit)
{
    limits.idle = 1s;  // long enough for the first half to come on a loaded machine
    auto const package = package_of(200'000, 'e');
    serve_release(package, Reply::stall_part_way(package.substr(0, package.size() / 2), package.size()));
    start();
    std::vector<OrderedJson> events;
    EXPECT_EQ(failed_download(events), "the update download stalled: no data came for 1 s");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front()["event"], "Started");
    EXPECT_NE(events.back()["event"], "Finished");
    std::size_t received = 0;
    for (auto const& event : std::span(events).subspan(1))
        received += event["data"]["chunkLength"].get<std::size_t>();
    EXPECT_EQ(received, package.size() / 2) << "the half that came was taken";
    EXPECT_TRUE(files_in(cache).empty());

    serve_release(package);
    EXPECT_EQ(download(checked_rid())["ok"], true) << "the next download did not start again";
}

TEST_F(UpdaterTest, SignedPackageThatCannotRunHereIsRefused)
{
    struct Case {
        std::string_view name;
        std::string package;
        std::string reason;
    };
    Case const cases[] = {
        {"a Windows program", "MZ\x90" + std::string(5000, 'w'), "it is not an ELF program"},
        {"a script", "#!/bin/sh\necho new\n", "it is not an ELF program"},
        {"an ARM64 program", elf_program("arm", machine_aarch64),
         "it is built for another processor (ELF machine 183, this is 62)"},
        {"a 32-bit x86 program", elf_program("x86", machine_i386, type_position_independent, 1),
         "it is built for another processor (ELF machine 3, this is 62)"},
        {"a 32-bit header for x86-64", elf_program("x32", machine_x86_64, type_position_independent, 1),
         "it is a 32-bit program, this is a 64-bit one"},
        {"an object file", elf_program("object", machine_x86_64, type_relocatable),
         "it is not an executable program (ELF type 1)"},
        {"a header cut short", elf_program("").substr(0, 40), "its ELF header is cut short"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        serve_release(c.package);
        start();
        std::vector<OrderedJson> events;
        EXPECT_EQ(failed_download(events), "the update is not a program for this computer: " + c.reason);
        EXPECT_TRUE(files_in(cache).empty());
        EXPECT_TRUE(read_file(program) == old_program);
        EXPECT_EQ(fs::status(program).permissions(), program_mode);
    }
}

// What the maker's signing tool writes, legacy ("Ed", -l) and prehashed ("ED"), with its own key file.
TEST_F(UpdaterTest, SignaturesOfTheSigningToolAreAccepted)
{
    auto const package = package_of(1'000'000, 'f');
    auto const package_file = root / "package.bin";
    std::ofstream(package_file, std::ios::binary) << package;
    auto const run = [](std::string const& command) { return std::system((command + " >/dev/null 2>&1").c_str()); };
    ASSERT_EQ(run(fmt::format("minisign -G -W -p '{0}/key.pub' -s '{0}/key.sec'", root.string())), 0)
        << "minisign is missing (scripts/install-deps.sh installs it)";
    pubkey = framework::test::base64(read_file(root / "key.pub"));
    for (auto const* mode : {"-l", ""}) {
        SCOPED_TRACE(*mode ? "legacy" : "prehashed");
        ASSERT_EQ(run(fmt::format("minisign -S {} -s '{}/key.sec' -m '{}' -t 'file:tovi-app'", mode, root.string(),
                                  package_file.string())),
                  0);
        auto const signature = framework::test::base64(read_file(root / "package.bin.minisig"));
        service.script("/latest.json",
                       {Reply::json(200, manifest("0.2.0", service.base_url() + "/package.bin", signature))});
        service.script("/package.bin", {octets(package)});
        start();
        auto const rid = checked_rid();
        auto const bytes = download(rid);
        ASSERT_EQ(bytes["ok"], true) << bytes.dump();
        EXPECT_EQ(call("install", {{"updateRid", rid}, {"bytesRid", bytes["value"]}})["ok"], true);
        EXPECT_TRUE(read_file(program) == package);
    }
}

}  // namespace
}  // namespace tovi
