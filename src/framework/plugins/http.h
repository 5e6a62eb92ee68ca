#pragma once
// "plugin:http|<command>": HTTP requests from the pages to the URLs the authority's fetch scope
// admits, sent by the program's HTTP client (FetchHttp): the framework reaches no network itself.
//   fetch {clientConfig: {method, url, headers: [[name, value]], data: [bytes] | null,
//          connectTimeout: ms | null}}   -> rid of the request, not yet sent
//   fetch_send {rid}                     -> {status, statusText, url, headers: [[name, value]], rid}
//                                           once the answer is in; the answer's rid names its body
//   fetch_read_body {rid}                -> the body as an array of byte values, whole; rid ends
//   fetch_cancel {rid}                   -> null; a request not yet answered fails "Request cancelled"
//   fetch_cancel_body {rid}              -> null; the unread body is dropped
// A URL outside the scope is refused with "url not allowed on the configured scope: <url>"; a
// header name or value with a line break is refused, since it would add headers of its own.
// Redirects are followed by the client (http and https only). A rid belongs to the page that got
// it. Requests run on the executor's shared lane and answer from there; the rest is main thread.

#include "base/error.h"
#include "base/executor.h"
#include "framework/app.h"

#include <chrono>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tovi::framework::plugins {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct FetchRequest {
    std::string method = "GET";
    std::string url;
    HeaderList headers;
    std::optional<std::string> body;
    std::chrono::milliseconds timeout = std::chrono::seconds(30);
};

struct FetchAnswer {
    int status = 0;
    std::string url;  // after redirects
    HeaderList headers;
    std::string body;
};

class FetchHttp {
public:
    virtual ~FetchHttp() = default;
    // Sends the request and reads the whole answer. Blocks the calling (worker) thread.
    virtual std::expected<FetchAnswer, Error> send(FetchRequest const& request, CancelToken const& cancel) = 0;
};

class HttpPlugin final : public Plugin {
public:
    // The executor outlives the plugin's tasks (it joins them first).
    HttpPlugin(std::shared_ptr<FetchHttp> http, Executor& executor);
    std::string_view name() const override { return "http"; }
    void invoke(std::string_view command, Invoke call) override;
    void page_gone(std::string_view label) override;

    struct Requests;  // what the request tasks share with the main thread

private:
    void fetch(Invoke call);
    void send(Invoke call);

    std::shared_ptr<FetchHttp> m_http;
    Executor& m_executor;
    std::shared_ptr<Requests> m_requests;
};

}  // namespace tovi::framework::plugins
