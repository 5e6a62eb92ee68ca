#pragma once
// The updater plugin's network: the release manifest and the package are fetched with the
// program's HTTP client, over https or plain http to the loopback address only (a test's local
// server), and the package is handed on piece by piece as it arrives, never held whole in memory.

#include "api/http_client.h"
#include "framework/plugins/updater.h"

namespace tovi {

class UpdaterHttpClient final : public framework::plugins::UpdaterHttp {
public:
    // `client` outlives the plugin (the program's one client).
    explicit UpdaterHttpClient(api::http::HttpClient& client) : m_client(client) {}
    std::expected<std::unique_ptr<Answer>, Error> get(std::string const& url, std::chrono::milliseconds limit,
                                                      CancelToken const& cancel) override;

private:
    api::http::HttpClient& m_client;
};

}  // namespace tovi
