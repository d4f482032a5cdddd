#include "app/ConnectivityCheck.h"

namespace sw::app {
namespace json = boost::json;

namespace {

json::object probe(const net::HttpClient& http, const ProbeTarget& target,
                   std::chrono::milliseconds timeout) {
    net::HttpRequest request;
    request.url = target.url;
    request.totalTimeout = timeout;
    // The verdict needs the status only: the probe ends when the response head has arrived.
    request.headOnly = true;
    const auto start = std::chrono::steady_clock::now();
    const net::HttpResult result = http.perform(request);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);

    json::object row;
    row["name"] = target.name;
    row["ok"] = result.ok();
    row["status"] = result.ok() ? result.response->status : 0;
    row["message"] = result.ok() ? "连通（HTTP " + std::to_string(result.response->status) + "）"
                                 : probeFailureMessage(result);
    row["elapsedMs"] = elapsed.count();
    return row;
}

}  // namespace
ConnectivityCheck ConnectivityCheck::forEndpoints(const discord::Endpoints& endpoints) {
    return ConnectivityCheck{{{"Discord API", endpoints.apiBase + "/users/@me"},
                              {"Discord CDN", endpoints.cdn + "/embed/avatars/0.png"}}};
}

json::array ConnectivityCheck::run(const net::HttpClient& http) const {
    json::array rows;
    for (const ProbeTarget& target : targets)
        rows.emplace_back(probe(http, target, probeTimeout));
    return rows;
}

std::string probeFailureMessage(const net::HttpResult& failure) {
    switch (failure.cause) {
        case net::HttpFailureCause::TimedOut:
            return "超时（网络不可达）";
        case net::HttpFailureCause::NotConnected:
            return "连接被拒绝（网络不可达）";
        default:
            return failure.error;
    }
}

void registerConnectivityCommand(CommandTable& table, const AppServices& services, ConnectivityCheck check) {
    const net::HttpClient& http = services.http;
    table.add("check_connectivity", {}, [&http, check = std::move(check)](const json::object&) {
        return CommandResult::success(check.run(http));
    });
}

}  // namespace sw::app
