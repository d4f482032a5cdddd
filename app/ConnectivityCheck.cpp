/*
 * Runs check_connectivity. Each target is fetched in turn with a head-only request under one
 * time-out, and its outcome becomes a row with the status, a catalogue verdict and the time taken.
 * Failures become rows, never a failed command.
 */
#include "app/ConnectivityCheck.h"

#include "engine/discord/CdnAddresses.h"
#include "engine/discord/DirectMessages.h"
#include "engine/discord/DiscordApi.h"
#include "engine/messages/MessageCatalogue.h"
#include "engine/messages/MessageJson.h"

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
    // The elapsed time covers everything perform does for the request, measured on the steady
    // clock so that changes to the wall clock do not skew it.
    const auto start = std::chrono::steady_clock::now();
    const net::HttpResult result = http.perform(request);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);

    json::object row;
    row["name"] = target.name;
    row["ok"] = result.ok();
    // Without a response the row's status is 0; with one, any status, 401 included, gets the
    // reached verdict.
    row["status"] = result.ok() ? result.response->status : 0;
    const messages::Message verdict =
        result.ok()
            ? messages::Message("host.probeReached", {{"status", std::to_string(result.response->status)}})
            : probeFailureMessage(result);
    row["message"] = messages::asWritten(verdict);
    row["messageEntry"] = messages::messageToJson(verdict);
    row["elapsedMs"] = elapsed.count();
    return row;
}

}  // namespace
ConnectivityCheck ConnectivityCheck::forEndpoints(const discord::Endpoints& endpoints) {
    return ConnectivityCheck{
        {{"Discord API", discord::DiscordApi::accountUrl(endpoints)},
         {"Discord CDN", discord::getDefaultAvatarUrl(endpoints, discord::DM_GUILD_ID)}}};
}

json::array ConnectivityCheck::run(const net::HttpClient& http) const {
    json::array rows;
    for (const ProbeTarget& target : targets)
        rows.emplace_back(probe(http, target, probeTimeout));
    return rows;
}

messages::Message probeFailureMessage(const net::HttpResult& failure) {
    // Only the time-out and refused-connection causes get texts of their own; every other cause
    // carries the client's error text as its detail.
    switch (failure.cause) {
        case net::HttpFailureCause::TimedOut:
            return messages::Message("host.probeTimedOut");
        case net::HttpFailureCause::NotConnected:
            return messages::Message("host.probeRefused");
        default:
            return messages::Message("host.probeFailed", {{"detail", failure.error}});
    }
}

void registerConnectivityCommand(CommandTable& table, const AppServices& services, ConnectivityCheck check) {
    const net::HttpClient& http = services.http;
    // The handler keeps a reference to the shared HTTP client, which must therefore outlive the
    // table, and its own copy of the check.
    table.add("check_connectivity", {}, [&http, check = std::move(check)](const json::object&) {
        return CommandResult::success(check.run(http));
    });
}

}  // namespace sw::app
