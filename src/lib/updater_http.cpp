#include "lib/updater_http.h"

#include <charconv>

namespace tovi {

namespace {

class StreamedAnswer final : public framework::plugins::UpdaterHttp::Answer {
public:
    explicit StreamedAnswer(api::http::Response response) : m_response(std::move(response)) {}
    int status() const override { return m_response.status(); }
    std::optional<std::uint64_t> content_length() const override
    {
        auto const header = m_response.header("Content-Length");
        std::uint64_t length = 0;
        if (!header || header->empty())
            return std::nullopt;
        auto const [end, error] = std::from_chars(header->data(), header->data() + header->size(), length);
        if (error != std::errc() || end != header->data() + header->size())
            return std::nullopt;
        return length;
    }
    std::expected<void, Error> read(std::function<bool(std::string_view)> const& chunk) override
    {
        auto streamed = m_response.stream(chunk);
        if (!streamed)
            return std::unexpected(Error(streamed.error().text()));
        return {};
    }

private:
    api::http::Response m_response;
};

}  // namespace

std::expected<std::unique_ptr<framework::plugins::UpdaterHttp::Answer>, Error>
UpdaterHttpClient::get(std::string const& url, std::chrono::milliseconds limit, CancelToken const& cancel)
{
    auto response =
        m_client.send({.url = url, .timeout = limit, .transport = api::http::Transport::SecureOrLoopback}, cancel);
    if (!response)
        return std::unexpected(Error(response.error().text()));
    return std::make_unique<StreamedAnswer>(std::move(*response));
}

}  // namespace tovi
