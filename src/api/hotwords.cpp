#include "api/hotwords.h"

#include "api/envelope.h"
#include "api/service_command.h"
#include "log/debug_log.h"

#include <fmt/format.h>

namespace tovi::api {
namespace {

constexpr std::string_view hotword_path = "/api/voice/hotword";

// A request that got no usable envelope, with what its log line shows.
struct Unanswered {
    enum class Kind { Request, Status, Parse };
    Kind kind;
    std::string text;
    std::string status_and_body;  // Status only: "{status} {body}"
};

template <class Answer>
std::expected<Answer, Unanswered> exchange(http::HttpClient& client, http::Request request, CancelToken const& cancel)
{
    using Kind = Unanswered::Kind;
    auto sent = client.send(std::move(request), cancel);
    if (!sent)
        return std::unexpected(Unanswered{Kind::Request, failure::request_failed(sent.error()), {}});
    auto const status = sent->status();
    if (!is_success_status(status)) {
        auto body = body_text_or_empty(*sent);
        return std::unexpected(Unanswered{Kind::Status, failure::http_error(status, body),
                                          fmt::format("{} {}", status_text(status), body)});
    }
    auto answer = read_answer<Answer>(*sent);
    if (!answer)
        return std::unexpected(Unanswered{Kind::Parse, failure::parse_failed(answer.error().text()), {}});
    return std::move(*answer);
}

// Writes the outcome line of a change command and passes its error text on.
std::unexpected<std::string> logged(std::string_view command, Unanswered failed)
{
    switch (failed.kind) {
    case Unanswered::Kind::Request: debug_log(fmt::format("[API] {} req error: {}", command, failed.text)); break;
    case Unanswered::Kind::Status:
        debug_log(fmt::format("[API] {} HTTP error: {}", command, failed.status_and_body));
        break;
    case Unanswered::Kind::Parse: debug_log(fmt::format("[API] {} parse error: {}", command, failed.text)); break;
    }
    return std::unexpected(std::move(failed.text));
}

// A change command's answer: errMsg alone when errCode is not 0.
std::expected<void, std::string> accepted(std::string_view command, std::int32_t err_code, std::string& err_msg)
{
    if (err_code == 0)
        return {};
    debug_log(fmt::format("[API] {} API error: code={}, msg={}", command, err_code, err_msg));
    return std::unexpected(std::move(err_msg));
}

std::string entry_url(std::string const& api_url, std::string const& hotword_id)
{
    // NOTE: the id is percent-encoded as one path segment, so that an id such as "../x" cannot move
    // the request, and the session cookie with it, to another path of the service.
    return fmt::format("{}{}/{}", api_url, hotword_path, encode_path_segment(hotword_id));
}

http::Request word_request(std::string method, std::string url, SessionIds& session, std::string const& word)
{
    auto request = service_request(std::move(method), std::move(url), session);
    attach_json_body(request, {{"word", word}});
    return request;
}

// Add and update: the entry the service returned.
std::expected<HotwordItem, std::string> changed_entry(std::string_view command, http::HttpClient& client,
                                                      http::Request request, CancelToken const& cancel)
{
    auto answer = exchange<ApiResponse<HotwordItem>>(client, std::move(request), cancel);
    if (!answer)
        return logged(command, std::move(answer.error()));
    if (auto ok = accepted(command, answer->err_code, answer->err_msg); !ok)
        return std::unexpected(std::move(ok.error()));
    if (!answer->data) {
        debug_log(fmt::format("[API] {} success but data is null", command));
        return std::unexpected(std::string(failure::success_but_data_null));
    }
    // NOTE: dictionary words are the user's text: the log gets their length.
    debug_log(fmt::format("[API] {} success: <{} bytes>", command, answer->data->word.size()));
    return std::move(*answer->data);
}

// Delete and clear: judged by the envelope's errCode alone.
std::expected<void, std::string> removed(std::string_view command, http::HttpClient& client, http::Request request,
                                         CancelToken const& cancel)
{
    auto answer = exchange<ApiResponseNoData>(client, std::move(request), cancel);
    if (!answer)
        return logged(command, std::move(answer.error()));
    return accepted(command, answer->err_code, answer->err_msg);
}

}  // namespace

void to_json(nlohmann::ordered_json& json, HotwordItem const& item)
{
    json = nlohmann::ordered_json::object();
    json["id"] = item.id;
    json["word"] = item.word;
    json["createTime"] = item.create_time;
}

std::expected<std::vector<HotwordItem>, std::string>
list_hotwords(http::HttpClient& client, SessionIds session, std::string const& api_url, CancelToken const& cancel)
{
    debug_log(fmt::format("[API] list_hotwords: Starting, url={}", http::redact_url(api_url)));
    auto request = service_request("GET", api_url + std::string(hotword_path), session);
    auto answer = exchange<ApiResponse<std::vector<HotwordItem>>>(client, std::move(request), cancel);
    if (!answer)
        return std::unexpected(std::move(answer.error().text));
    if (answer->err_code != 0)
        return std::unexpected(failure::api_error(answer->err_code, answer->err_msg));
    return std::move(answer->data).value_or(std::vector<HotwordItem>{});
}

std::expected<HotwordItem, std::string> add_hotword(http::HttpClient& client, SessionIds session,
                                                    std::string const& api_url, std::string const& word,
                                                    CancelToken const& cancel)
{
    debug_log(fmt::format("[API] add_hotword: word=<{} bytes>", word.size()));
    return changed_entry("add_hotword", client,
                         word_request("POST", api_url + std::string(hotword_path), session, word), cancel);
}

std::expected<HotwordItem, std::string> update_hotword(http::HttpClient& client, SessionIds session,
                                                       std::string const& api_url, std::string const& hotword_id,
                                                       std::string const& word, CancelToken const& cancel)
{
    debug_log(fmt::format("[API] update_hotword: id={}, word=<{} bytes>", hotword_id, word.size()));
    return changed_entry("update_hotword", client, word_request("PUT", entry_url(api_url, hotword_id), session, word),
                         cancel);
}

std::expected<void, std::string> delete_hotword(http::HttpClient& client, SessionIds session,
                                                std::string const& api_url, std::string const& hotword_id,
                                                CancelToken const& cancel)
{
    debug_log(fmt::format("[API] delete_hotword: id={}", hotword_id));
    auto request = service_request("DELETE", entry_url(api_url, hotword_id), session);
    auto done = removed("delete_hotword", client, std::move(request), cancel);
    if (done)
        debug_log(fmt::format("[API] delete_hotword success: id={}", hotword_id));
    return done;
}

std::expected<void, std::string> clear_hotwords(http::HttpClient& client, SessionIds session,
                                                std::string const& api_url, CancelToken const& cancel)
{
    debug_log("[API] clear_hotwords: Starting");
    auto request = service_request("DELETE", api_url + std::string(hotword_path), session);
    auto done = removed("clear_hotwords", client, std::move(request), cancel);
    if (done)
        debug_log("[API] clear_hotwords success");
    return done;
}

}  // namespace tovi::api
