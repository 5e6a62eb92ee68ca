// The service and the site, for tests that run the real program: every path the program and its
// pages call answers as the real ones do for one signed-in user, with CORS for the pages' origin.
// Recognition answers the texts given on the command line, in order (the last one repeats), or by
// default a short Markdown text with a table. The browser sign-in works for real: the ticket's
// authorize page decrypts the client's description with the payload key and checks it, and only
// then does the ticket's status turn to "success".
//
// Usage: tovi-fake-service [--requests FILE] [--payload-key KEY]
//                          [--delay MS | --answer TEXT | --replace TEXT | --popup TEXT]...
// An answer comes after the delay given last before it (none before the first --delay).
// The first line on stdout is the base URL. Each request is then written as one JSON line, to FILE
// when given, else to stdout: {"method", "path", "query", "origin", "session" (whether the Cookie
// carries the session id), "received_us" (CLOCK_MONOTONIC microseconds when it had been read whole,
// as tovi-test-keys prints them), "body" (parsed when JSON), "parts": [{"name", "type", "bytes",
// "seconds" for Ogg Opus audio}]}. Why the authorize page refused goes to its answer and stderr.
// Ends on SIGTERM or SIGINT.

#include "api/asr_request.h"
#include "api/testing/fake_service.h"
#include "fake_sign_in.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using tovi::api::test::FakeService;
using tovi::api::test::RecordedRequest;
using tovi::api::test::Reply;
using tovi::program_test::SignInTicket;

volatile std::sig_atomic_t stop_requested = 0;

constexpr std::string_view default_payload_key = "Tq7vRb2NwLx9ZpHc";
constexpr std::string_view client_version = "0.1.20";
constexpr std::string_view pages_origin = "app://localhost";
// The signed-in user; the program's log must never hold these.
constexpr std::string_view session_id = "fake-session-sid-8c41";
constexpr std::string_view user_id = "fake-user-uid-3b77";

constexpr std::string_view default_answer = "Plan for **Friday**:\n\n"
                                            "| Task | Owner |\n"
                                            "| --- | --- |\n"
                                            "| Slides | Ana |\n"
                                            "| Budget | Li |\n\n"
                                            "Questions by noon.";

std::string recognition_answer(std::string_view text, bool replace, bool popup)
{
    nlohmann::ordered_json data{{"originalText", text}, {"normalizedText", text},   {"language", "en"},
                                {"shouldPopup", popup}, {"shouldReplace", replace}, {"isSearch", false},
                                {"costTime", 1}};
    return nlohmann::ordered_json{{"errCode", 0}, {"errMsg", "ok"}, {"data", data}}.dump();
}

Reply success(nlohmann::ordered_json data)
{
    return Reply::json(200, nlohmann::ordered_json{{"errCode", 0}, {"errMsg", ""}, {"data", std::move(data)}}.dump());
}

std::string query_value(RecordedRequest const& request, std::string const& name)
{
    auto const found = request.query.find(name);
    return found == request.query.end() ? std::string() : found->second;
}

std::uint64_t little_endian(std::string_view bytes)
{
    std::uint64_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

// The length of an Ogg Opus stream: the last page's granule position (48 kHz samples) less the
// pre-skip of its header; negative when the bytes are not Ogg Opus.
double ogg_opus_seconds(std::string_view bytes)
{
    auto const head = bytes.find("OpusHead");
    auto const last_page = bytes.rfind("OggS");
    if (!bytes.starts_with("OggS") || head == std::string_view::npos || head + 12 > bytes.size() ||
        last_page + 14 > bytes.size())
        return -1;
    auto const pre_skip = little_endian(bytes.substr(head + 10, 2));
    auto const granule = little_endian(bytes.substr(last_page + 6, 8));
    return granule < pre_skip ? 0 : static_cast<double>(granule - pre_skip) / 48000;
}

nlohmann::ordered_json request_line(RecordedRequest const& request)
{
    nlohmann::ordered_json line{{"method", request.method}, {"path", request.path}};
    line["query"] = nlohmann::ordered_json::object();
    for (auto const& [name, value] : request.query)
        line["query"][name] = value;
    line["origin"] = request.header("Origin").value_or("");
    line["session"] = request.header("Cookie").value_or("").find(session_id) != std::string::npos;
    // The steady clock is CLOCK_MONOTONIC here.
    line["received_us"] =
        std::chrono::duration_cast<std::chrono::microseconds>(request.received_at.time_since_epoch()).count();
    if (!request.body.empty()) {
        auto body = nlohmann::ordered_json::parse(request.body, nullptr, false);
        line["body"] = body.is_discarded() ? nlohmann::ordered_json(request.body) : body;
    }
    if (!request.parts.empty()) {
        line["parts"] = nlohmann::ordered_json::array();
        for (auto const& part : request.parts) {
            nlohmann::ordered_json entry{
                {"name", part.name}, {"type", part.content_type}, {"bytes", part.content.size()}};
            if (auto const seconds = ogg_opus_seconds(part.content); seconds >= 0)
                entry["seconds"] = seconds;
            line["parts"].push_back(entry);
        }
    }
    return line;
}

// Every path but recognition, as the real service and site answer one signed-in user.
void answer_as_the_site(FakeService& service, SignInTicket& ticket, std::string const& payload_key)
{
    service.script("/api/client/auth/ticket",
                   {success({{"ticketId", SignInTicket::id}, {"ticketSecret", SignInTicket::secret}})});
    service.respond("/authorize", [&ticket, payload_key](RecordedRequest const& request) {
        auto const problem = ticket.authorize(query_value(request, "ticketId"), query_value(request, "redirect_uri"),
                                              query_value(request, "payload"), payload_key, client_version);
        if (problem.empty())
            return Reply{
                .status = 200, .body = "<p>Signed in. You can return to the program.</p>", .content_type = "text/html"};
        std::fprintf(stderr, "authorize refused: %s\n", problem.c_str());
        return Reply{.status = 400, .body = problem + "\n", .content_type = "text/plain"};
    });
    service.respond("/api/client/auth/status", [&ticket](RecordedRequest const& request) {
        auto const status = ticket.status(query_value(request, "ticketId"), query_value(request, "ticketSecret"));
        if (status != "success")
            return success({{"status", status}});
        return success({{"status", status}, {"data", {{"uid", user_id}, {"sid", session_id}}}});
    });
    service.script("/api/client/auth/manual", {success({{"status", "expired"}})});
    service.script(
        "/api/my-info",
        {success({{"user", {{"uid", user_id}, {"userName", "Test User"}, {"email", "test.user@example.com"}}}})});
    service.script("/api/logout", {success(nullptr)});
    nlohmann::ordered_json const polish_options = nlohmann::ordered_json::array({
        {{"id", "1"},
         {"configKey", "polish"},
         {"configLabel", "轻度"},
         {"configLabelEn", "Light"},
         {"configValue", "light"},
         {"defaultSelect", true}},
        {{"id", "2"},
         {"configKey", "polish"},
         {"configLabel", "标准"},
         {"configLabelEn", "Standard"},
         {"configValue", "standard"},
         {"defaultSelect", false}},
    });
    service.respond("/api/voice/tovi-setting", [polish_options](RecordedRequest const& request) {
        if (request.method == "GET")
            return success({{"polishMode", "light"}, {"polishModeOptions", polish_options}, {"enableSearch", true}});
        return success({{"polishMode", "light"}});
    });
    nlohmann::ordered_json const hotwords = nlohmann::ordered_json::array({
        {{"id", "h1"}, {"word", "Tovi"}, {"createTime", "2026-01-05 10:00:00"}},
        {{"id", "h2"}, {"word", "Ogg Opus"}, {"createTime", "2026-01-05 10:01:00"}},
    });
    service.respond("/api/voice/hotword", [hotwords](RecordedRequest const& request) {
        if (request.method == "GET")
            return success(hotwords);
        if (request.method == "POST")
            return success({{"id", "h3"}, {"word", "new"}, {"createTime", "2026-01-05 10:02:00"}});
        return success(nullptr);
    });
    service.script("/admin/user/event_report", {success(nullptr)});
    service.script("/api/uploadImage", {success("fake-image-1")});
}

[[noreturn]] void usage(char const* program)
{
    std::fprintf(stderr,
                 "usage: %s [--requests FILE] [--payload-key KEY] "
                 "[--delay MS | --answer TEXT | --replace TEXT | --popup TEXT]...\n",
                 program);
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<Reply> answers;
    char const* requests_file = nullptr;
    int delay_ms = 0;
    std::string payload_key(default_payload_key);
    for (int i = 1; i < argc; ++i) {
        std::string_view const option = argv[i];
        if (i + 1 >= argc)
            usage(argv[0]);
        char const* value = argv[++i];
        if (option == "--requests")
            requests_file = value;
        else if (option == "--delay")
            delay_ms = std::atoi(value);
        else if (option == "--payload-key")
            payload_key = value;
        else if (option == "--answer" || option == "--replace" || option == "--popup") {
            answers.push_back(Reply::json(200, recognition_answer(value, option == "--replace", option == "--popup")));
            answers.back().delay = std::chrono::milliseconds(delay_ms);
        } else
            usage(argv[0]);
    }
    if (answers.empty()) {
        answers.push_back(Reply::json(200, recognition_answer(default_answer, false, false)));
        answers.back().delay = std::chrono::milliseconds(delay_ms);
    }

    tovi::api::test::clear_proxy_environment();
    SignInTicket ticket;  // outlives the service, whose answers use it
    FakeService service;
    service.allow_origin(std::string(pages_origin));
    service.script(std::string(tovi::api::asr_path), answers);
    answer_as_the_site(service, ticket, payload_key);

    std::signal(SIGTERM, [](int) { stop_requested = 1; });
    std::signal(SIGINT, [](int) { stop_requested = 1; });
    std::printf("%s\n", service.base_url().c_str());
    std::fflush(stdout);

    auto* out = requests_file ? std::fopen(requests_file, "a") : stdout;
    if (!out) {
        std::perror(requests_file);
        return 1;
    }
    std::size_t written = 0;
    while (!stop_requested) {
        service.wait_for_requests(written + 1, std::chrono::milliseconds(50));
        auto const requests = service.requests();
        for (; written < requests.size(); ++written) {
            auto const line = request_line(requests[written]);
            std::fprintf(out, "%s\n", line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
        }
        std::fflush(out);
    }
    service.stop();
    return 0;
}
