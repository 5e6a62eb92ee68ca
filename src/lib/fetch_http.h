#pragma once
// The HTTP fetch plugin's network: the program's HTTP client, http or https to any host the
// plugin's scope admitted (redirects too), the whole answer read (at most the client's cap).

#include "api/http_client.h"
#include "framework/plugins/http.h"

namespace tovi {

class FetchHttpClient final : public framework::plugins::FetchHttp {
public:
    // `client` outlives the plugin (the program's one client).
    explicit FetchHttpClient(api::http::HttpClient& client) : m_client(client) {}
    std::expected<framework::plugins::FetchAnswer, Error> send(framework::plugins::FetchRequest const& request,
                                                               CancelToken const& cancel) override;

private:
    api::http::HttpClient& m_client;
};

}  // namespace tovi
