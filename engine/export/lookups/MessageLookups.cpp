#include "engine/export/lookups/MessageLookups.h"

#include <algorithm>
#include <future>

#include "engine/discord/TransportError.h"
#include "engine/model/Parse.h"

namespace sw::exporter {

std::optional<boost::json::value> MessageLookups::read(const std::string& endpoint,
                                                       boost::json::storage_ptr storage) const {
    net::HttpResponse response;
    try {
        response = client_.fetch(endpoint, {.headers = {}, .cancellation = cancellation_});
    } catch (const discord::TransportError&) {
        return std::nullopt;
    }
    if (response.status < 200 || response.status > 299) {
        return std::nullopt;
    }
    boost::system::error_code error;
    boost::json::value body = boost::json::parse(response.body, error, std::move(storage));
    return error ? std::nullopt : std::optional(std::move(body));
}

std::vector<std::optional<boost::json::value>> MessageLookups::readAll(
    const std::vector<std::string>& endpoints) const {
    std::vector<std::optional<boost::json::value>> bodies(endpoints.size());
    if (endpoints.size() == 1) {
        bodies[0] = read(endpoints[0]);
        return bodies;
    }
    for (std::size_t start = 0; start < endpoints.size(); start += PARALLEL_READS) {
        const std::size_t end = std::min(endpoints.size(), start + PARALLEL_READS);
        std::vector<std::future<std::optional<boost::json::value>>> reads;
        for (std::size_t i = start; i < end; ++i) {
            reads.push_back(
                std::async(std::launch::async, [this, &endpoint = endpoints[i]] { return read(endpoint); }));
        }
        for (std::size_t i = start; i < end; ++i) {
            bodies[i] = reads[i - start].get();
        }
    }
    return bodies;
}

std::string MessageLookups::memberEndpoint(const std::string& guildId, const std::string& userId) {
    return "/guilds/" + guildId + "/members/" + userId;
}

void MessageLookups::readMembers(const model::Message& message) {
    const std::optional<std::string> guildId = context_.guildIdForMembers();
    if (!guildId) {
        return;
    }
    std::vector<std::string> ids;
    auto want = [&](const std::string& id) {
        if (!id.empty() && !context_.membersCache.contains(id) &&
            std::find(ids.begin(), ids.end(), id) == ids.end()) {
            ids.push_back(id);
        }
    };
    if (message.author) {
        want(message.author->id);
    }
    for (const model::UserMention& mention : message.mentions) {
        want(mention.id);
    }
    std::vector<std::string> endpoints;
    for (const std::string& id : ids) {
        endpoints.push_back(memberEndpoint(*guildId, id));
    }
    const std::vector<std::optional<boost::json::value>> bodies = readAll(endpoints);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        context_.recordCachedMember(ids[i], bodies[i] ? model::parseMember(*bodies[i]) : std::nullopt);
    }
}

}  // namespace sw::exporter
