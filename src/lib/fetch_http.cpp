#include "lib/fetch_http.h"

namespace tovi {

std::expected<framework::plugins::FetchAnswer, Error>
FetchHttpClient::send(framework::plugins::FetchRequest const& request, CancelToken const& cancel)
{
    auto response = m_client.send({.method = request.method,
                                   .url = request.url,
                                   .headers = request.headers,
                                   .body = request.body,
                                   .timeout = request.timeout,
                                   .transport = api::http::Transport::Any},
                                  cancel);
    if (!response)
        return std::unexpected(Error(response.error().text()));
    auto body = response->bytes();
    if (!body)
        return std::unexpected(Error(body.error().text()));
    return framework::plugins::FetchAnswer{
        .status = response->status(), .url = response->url(), .headers = response->headers(), .body = std::move(*body)};
}

}  // namespace tovi
