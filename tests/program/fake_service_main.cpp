// The service, for tests that run the real program: recognition answers the texts given on the
// command line, in order (the last one repeats), and every path the program calls while signed in
// answers with an empty success, so nothing in the run fails for want of a service.
//
// Usage: tovi-fake-service [--requests FILE] [--delay MS] (--answer TEXT | --replace TEXT | --popup TEXT)...
// The first line on stdout is the base URL. Each request is then written as one line, to FILE when
// given, else to stdout: "<method> <path>" and, for a form, " <part name>=<bytes>" per part.
// Ends on SIGTERM or SIGINT.

#include "api/asr_request.h"
#include "api/testing/fake_service.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using tovi::api::test::FakeService;
using tovi::api::test::RecordedRequest;
using tovi::api::test::Reply;

volatile std::sig_atomic_t stop_requested = 0;

std::string recognition_answer(std::string_view text, bool replace, bool popup)
{
    nlohmann::ordered_json data{{"originalText", text}, {"normalizedText", text},   {"language", "en"},
                                {"shouldPopup", popup}, {"shouldReplace", replace}, {"isSearch", false},
                                {"costTime", 1}};
    return nlohmann::ordered_json{{"errCode", 0}, {"errMsg", "ok"}, {"data", data}}.dump();
}

std::string success(std::string_view data)
{
    return std::string(R"({"errCode":0,"errMsg":"","data":)") + std::string(data) + "}";
}

std::string request_line(RecordedRequest const& request)
{
    auto line = request.method + " " + request.path;
    for (auto const& part : request.parts)
        line += " " + part.name + "=" + std::to_string(part.content.size());
    return line;
}

[[noreturn]] void usage(char const* program)
{
    std::fprintf(stderr,
                 "usage: %s [--requests FILE] [--delay MS] (--answer TEXT | --replace TEXT | --popup TEXT)...\n",
                 program);
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<Reply> answers;
    char const* requests_file = nullptr;
    int delay_ms = 0;
    for (int i = 1; i < argc; ++i) {
        std::string_view const option = argv[i];
        if (i + 1 >= argc)
            usage(argv[0]);
        char const* value = argv[++i];
        if (option == "--requests")
            requests_file = value;
        else if (option == "--delay")
            delay_ms = std::atoi(value);
        else if (option == "--answer" || option == "--replace" || option == "--popup")
            answers.push_back(Reply::json(200, recognition_answer(value, option == "--replace", option == "--popup")));
        else
            usage(argv[0]);
    }
    if (answers.empty())
        usage(argv[0]);
    for (auto& answer : answers)
        answer.delay = std::chrono::milliseconds(delay_ms);

    tovi::api::test::clear_proxy_environment();
    FakeService service;
    service.script(std::string(tovi::api::asr_path), answers);
    service.script("/api/my-info", {Reply::json(200, success(R"({"user":{"uid":"test-user","userName":"Test"}})"))});
    service.script("/api/voice/tovi-setting",
                   {Reply::json(200, success(R"({"polishMode":"light","polishModeOptions":[]})"))});
    service.script("/api/voice/hotword", {Reply::json(200, success("[]"))});
    service.script("/admin/user/event_report", {Reply::json(200, success("null"))});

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
        for (; written < requests.size(); ++written)
            std::fprintf(out, "%s\n", request_line(requests[written]).c_str());
        std::fflush(out);
    }
    service.stop();
    return 0;
}
