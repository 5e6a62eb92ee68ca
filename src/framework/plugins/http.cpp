#include "framework/plugins/http.h"

#include "framework/plugin_arguments.h"

#include <fmt/format.h>

#include <algorithm>

namespace tovi::framework::plugins {

struct HttpPlugin::Requests {
    struct Pending {
        std::string window;
        FetchRequest request;
        std::shared_ptr<CancelSource> cancel = std::make_shared<CancelSource>();
        bool sent = false;
    };
    struct Body {
        std::string window;
        std::string bytes;
    };
    std::mutex mutex;
    std::uint64_t next_rid = 1;
    std::map<std::uint64_t, Pending> pending;
    std::map<std::uint64_t, Body> bodies;
};

namespace {

bool has_line_break(std::string_view text)
{
    return text.find_first_of("\r\n", 0) != std::string_view::npos || text.find('\0') != std::string_view::npos;
}

// An HTTP method is a token: letters only here, the methods a page sends.
bool is_method(std::string_view method)
{
    return !method.empty() &&
           std::ranges::all_of(method, [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

std::expected<std::uint64_t, std::string> rid_argument(Invoke const& call)
{
    auto const found = call.args.is_object() ? call.args.find("rid") : call.args.end();
    if (!call.args.is_object() || found == call.args.end() || !found->is_number_unsigned())
        return std::unexpected(argument_error(call, "rid", "expected a resource id"));
    return found->get<std::uint64_t>();
}

std::expected<FetchRequest, std::string> read_config(Invoke const& call)
{
    auto const config = call.args.is_object() ? call.args.value("clientConfig", Json()) : Json();
    if (!config.is_object())
        return std::unexpected(argument_error(call, "clientConfig", "expected an object"));
    FetchRequest request;
    auto url = optional_text(config, call, "url");
    if (!url)
        return std::unexpected(url.error());
    if (!*url)
        return std::unexpected(argument_error(call, "clientConfig", "missing required key url"));
    request.url = std::move(**url);
    auto method = optional_text(config, call, "method");
    if (!method)
        return std::unexpected(method.error());
    request.method = method->value_or("GET");
    if (!is_method(request.method))
        return std::unexpected(argument_error(call, "method", "not an HTTP method"));
    std::ranges::transform(request.method, request.method.begin(), [](char c) { return c >= 'a' ? char(c - 32) : c; });

    auto const headers = config.value("headers", Json::array());
    if (!headers.is_array() && !headers.is_null())
        return std::unexpected(argument_error(call, "headers", "expected a list of [name, value]"));
    for (auto const& header : headers.is_array() ? headers : Json::array()) {
        if (!header.is_array() || header.size() != 2 || !header[0].is_string() || !header[1].is_string())
            return std::unexpected(argument_error(call, "headers", "expected a list of [name, value]"));
        auto name = header[0].get<std::string>(), value = header[1].get<std::string>();
        if (name.empty() || has_line_break(name) || has_line_break(value))
            return std::unexpected(argument_error(call, "headers", "a header name or value holds a line break"));
        request.headers.emplace_back(std::move(name), std::move(value));
    }

    auto const data = config.value("data", Json());
    if (data.is_array()) {
        std::string body;
        for (auto const& byte : data) {
            if (!byte.is_number_integer() || byte.get<std::int64_t>() < 0 || byte.get<std::int64_t>() > 255)
                return std::unexpected(argument_error(call, "data", "expected bytes"));
            body.push_back(static_cast<char>(byte.get<std::int64_t>()));
        }
        request.body = std::move(body);
    } else if (!data.is_null()) {
        return std::unexpected(argument_error(call, "data", "expected bytes"));
    }
    auto const timeout = config.value("connectTimeout", Json());
    if (timeout.is_number_integer() && timeout.get<std::int64_t>() > 0)
        request.timeout = std::chrono::milliseconds(timeout.get<std::int64_t>());
    return request;
}

OrderedJson header_list(HeaderList const& headers)
{
    auto list = OrderedJson::array();
    for (auto const& [name, value] : headers)
        list.push_back(OrderedJson::array({name, value}));
    return list;
}

}  // namespace

HttpPlugin::HttpPlugin(std::shared_ptr<FetchHttp> http, Executor& executor)
    : m_http(std::move(http)), m_executor(executor), m_requests(std::make_shared<Requests>())
{
}

void HttpPlugin::fetch(Invoke call)
{
    auto request = read_config(call);
    if (!request)
        return call.reject(request.error());
    // Every fetch command carries the same scope; the URL is checked here, where it is named.
    if (!call.admits(request->url))
        return call.reject(fmt::format("url not allowed on the configured scope: {}", request->url));
    std::lock_guard lock(m_requests->mutex);
    auto const rid = m_requests->next_rid++;
    m_requests->pending.emplace(rid, Requests::Pending{.window = call.window, .request = std::move(*request)});
    call.resolve(rid);
}

void HttpPlugin::send(Invoke call)
{
    auto const rid = rid_argument(call);
    if (!rid)
        return call.reject(rid.error());
    std::unique_lock lock(m_requests->mutex);
    auto const found = m_requests->pending.find(*rid);
    if (found == m_requests->pending.end() || found->second.window != call.window || found->second.sent)
        return call.reject(invalid_rid(*rid));
    found->second.sent = true;
    auto request = found->second.request;
    auto cancel = found->second.cancel;
    lock.unlock();
    m_executor.spawn([requests = m_requests, http = m_http, rid = *rid, window = call.window,
                      request = std::move(request), cancel, shutdown = m_executor.shutdown_token(),
                      responder = std::make_shared<Responder>(std::move(call.responder))] {
        CancelSource stop(shutdown);
        auto const relay = cancel->token().on_cancel([&stop] { stop.cancel(); });
        auto answer = http->send(request, stop.token());
        std::lock_guard lock(requests->mutex);
        requests->pending.erase(rid);
        if (!answer)
            return responder->reject(cancel->cancelled() ? std::string("Request cancelled") : answer.error().text());
        auto const body_rid = requests->next_rid++;
        requests->bodies.emplace(body_rid, Requests::Body{window, std::move(answer->body)});
        responder->resolve(OrderedJson{{"status", answer->status},
                                       {"statusText", ""},
                                       {"url", answer->url},
                                       {"headers", header_list(answer->headers)},
                                       {"rid", body_rid}});
    });
}

void HttpPlugin::invoke(std::string_view command, Invoke call)
{
    if (command == "fetch")
        return fetch(std::move(call));
    if (command == "fetch_send")
        return send(std::move(call));
    if (command != "fetch_cancel" && command != "fetch_read_body" && command != "fetch_cancel_body")
        return Plugin::invoke(command, std::move(call));
    auto const rid = rid_argument(call);
    if (!rid)
        return call.reject(rid.error());
    std::unique_lock lock(m_requests->mutex);
    if (command == "fetch_cancel") {
        auto const found = m_requests->pending.find(*rid);
        if (found == m_requests->pending.end() || found->second.window != call.window)
            return call.reject(invalid_rid(*rid));
        auto const cancel = found->second.cancel;
        if (!found->second.sent)
            m_requests->pending.erase(found);
        lock.unlock();
        cancel->cancel();  // a request in flight answers its own send with the failure
        return call.resolve(nullptr);
    }
    auto const found = m_requests->bodies.find(*rid);
    if (found == m_requests->bodies.end() || found->second.window != call.window)
        return call.reject(invalid_rid(*rid));
    auto const bytes = std::move(found->second.bytes);
    m_requests->bodies.erase(found);
    lock.unlock();
    if (command == "fetch_cancel_body")
        return call.resolve(nullptr);
    auto body = OrderedJson::array();
    for (auto const byte : bytes)
        body.push_back(static_cast<unsigned char>(byte));
    call.resolve(std::move(body));
}

void HttpPlugin::page_gone(std::string_view label)
{
    std::vector<std::shared_ptr<CancelSource>> cancels;
    {
        std::lock_guard lock(m_requests->mutex);
        std::erase_if(m_requests->bodies, [&](auto const& entry) { return entry.second.window == label; });
        for (auto it = m_requests->pending.begin(); it != m_requests->pending.end();) {
            if (it->second.window != label) {
                ++it;
                continue;
            }
            cancels.push_back(it->second.cancel);
            it = it->second.sent ? std::next(it) : m_requests->pending.erase(it);
        }
    }
    for (auto const& cancel : cancels)
        cancel->cancel();
}

}  // namespace tovi::framework::plugins
