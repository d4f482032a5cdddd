#include "app/ConnectivityCheck.h"

#include <algorithm>
#include <cctype>

namespace sw::app {
namespace json = boost::json;

namespace {

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           }) != text.end();
}

json::object probe(const net::HttpClient& http, const ProbeTarget& target,
                   std::chrono::milliseconds timeout) {
    net::HttpRequest request;
    request.url = target.url;
    request.totalTimeout = timeout;
    const auto start = std::chrono::steady_clock::now();
    // The body is of no interest; it is dropped as it arrives.
    const net::HttpResult result = http.perform(request, [](std::string_view) { return true; });
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);

    json::object row;
    row["name"] = target.name;
    row["ok"] = result.ok();
    row["status"] = result.ok() ? result.response->status : 0;
    row["message"] = result.ok() ? "连通（HTTP " + std::to_string(result.response->status) + "）"
                                 : probeFailureMessage(result.error);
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

// The client reports failures as text, so the verdict is read from the words libcurl and the
// operating system use for time-outs and for connections that could not be made.
std::string probeFailureMessage(const std::string& clientError) {
    for (std::string_view word : {"timed out", "timeout"})
        if (containsIgnoringCase(clientError, word))
            return "超时（网络不可达）";
    for (std::string_view word : {"connect", "resolve", "refused", "unreachable", "ssl", "tls", "proxy"})
        if (containsIgnoringCase(clientError, word))
            return "连接被拒绝（网络不可达）";
    return clientError;
}

void registerConnectivityCommand(CommandTable& table, const AppServices& services, ConnectivityCheck check) {
    const net::HttpClient& http = services.http;
    table.add("check_connectivity", {}, [&http, check = std::move(check)](const json::object&) {
        return CommandResult::success(check.run(http));
    });
}

}  // namespace sw::app
