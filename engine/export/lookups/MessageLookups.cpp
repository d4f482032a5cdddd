#include "engine/export/lookups/MessageLookups.h"

#include <algorithm>
#include <future>

namespace sw::exporter {

void MessageLookups::runAll(const std::vector<std::function<void()>>& reads) {
    if (reads.size() == 1) {
        reads[0]();
        return;
    }
    for (std::size_t start = 0; start < reads.size(); start += PARALLEL_READS) {
        const std::size_t end = std::min(reads.size(), start + PARALLEL_READS);
        std::vector<std::future<void>> running;
        for (std::size_t i = start; i < end; ++i) {
            running.push_back(std::async(std::launch::async, reads[i]));
        }
        for (std::future<void>& read : running) {
            read.get();
        }
    }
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
    std::vector<std::optional<model::Member>> members(ids.size());
    std::vector<std::function<void()>> reads;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        reads.emplace_back([&, i] { members[i] = orNothing([&] { return api_.member(*guildId, ids[i]); }); });
    }
    runAll(reads);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        context_.recordCachedMember(ids[i], std::move(members[i]));
    }
}

}  // namespace sw::exporter
