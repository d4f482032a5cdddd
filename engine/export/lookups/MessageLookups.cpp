/*
 * Reads members through three layers: the job's own map jobMembers_, the run's MemberCache, and
 * the source, first as a batch and then one by one for whatever the batch left. runAll is the
 * shared way to run independent reads side by side. readPageMembers fills jobMembers_ ahead for a
 * page, so that readMembers and populateMentions later find their users answered without a
 * request.
 */
#include "engine/export/lookups/MessageLookups.h"

#include <algorithm>
#include <future>

namespace sw::exporter {

// With no cache passed, the job's lookups get one of their own, so no other job shares its
// answers.
MessageLookups::MessageLookups(ExportContext& context, const MessageSource& source,
                               std::shared_ptr<MemberCache> members)
    : context_(context),
      source_(source),
      memberCache_(members ? std::move(members) : std::make_shared<MemberCache>()) {}

void MessageLookups::runAll(const std::vector<std::function<void()>>& reads) {
    // A single read runs on the calling thread, with no extra thread started.
    if (reads.size() == 1) {
        reads[0]();
        return;
    }
    // Twenty reads run as batches of 8, 8 and 4, each finished before the next starts.
    for (std::size_t start = 0; start < reads.size(); start += PARALLEL_READS) {
        const std::size_t end = std::min(reads.size(), start + PARALLEL_READS);
        std::vector<std::future<void>> running;
        for (std::size_t i = start; i < end; ++i) {
            running.push_back(std::async(std::launch::async, reads[i]));
        }
        for (std::future<void>& read : running) {
            // get rethrows a read's exception; the other futures of the batch still wait for their
            // reads when destroyed, as std::async futures do.
            read.get();
        }
    }
}

std::vector<MemberAnswer> MessageLookups::readMemberBatch(const std::string& guildId,
                                                          const std::vector<std::string>& userIds) const {
    // Up to FEW_MEMBERS ids, three as declared, skip the batch and go one by one.
    if (userIds.size() <= FEW_MEMBERS) {
        return readMembersOneByOne(guildId, userIds);
    }
    std::vector<MemberAnswer> answers(userIds.size());
    std::unordered_map<std::string, std::size_t> positions;
    for (std::size_t i = 0; i < userIds.size(); ++i) {
        positions.emplace(userIds[i], i);
    }
    std::vector<bool> answered(userIds.size(), false);
    // When the batch answers nothing, every id falls to the one-by-one reads.
    if (std::optional<discord::gateway::GatewayMembers> read = source_.memberBatch(guildId, userIds)) {
        for (model::Member& member : read->members) {
            const std::size_t at = positions.at(member.user->id);
            answered[at] = true;
            answers[at].member = std::move(member);
        }
        for (const std::string& id : read->notFound) {
            const std::size_t at = positions.at(id);
            answered[at] = true;
            answers[at].absent = true;
        }
    }
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < userIds.size(); ++i) {
        if (!answered[i]) {
            rest.push_back(userIds[i]);
        }
    }
    std::vector<MemberAnswer> restAnswers = readMembersOneByOne(guildId, rest);
    // r walks restAnswers in the order rest was built, so each answer returns to its id's slot.
    for (std::size_t i = 0, r = 0; i < userIds.size(); ++i) {
        if (!answered[i]) {
            answers[i] = std::move(restAnswers[r++]);
        }
    }
    return answers;
}

std::vector<MemberAnswer> MessageLookups::readMembersOneByOne(const std::string& guildId,
                                                              const std::vector<std::string>& userIds) const {
    std::vector<MemberAnswer> answers(userIds.size());
    std::vector<std::function<void()>> reads;
    for (std::size_t i = 0; i < userIds.size(); ++i) {
        reads.emplace_back([&, i] {
            try {
                answers[i].member = source_.member(guildId, userIds[i]);
            } catch (const discord::DiscordError& error) {
                // A not-found error marks the user absent; any other Discord error leaves the
                // answer empty, which MemberCache does not keep.
                answers[i].absent = error.kind() == discord::DiscordErrorKind::NotFound;
            }
        });
    }
    runAll(reads);
    return answers;
}

std::vector<std::optional<model::Member>> MessageLookups::members(const std::string& guildId,
                                                                  const std::vector<std::string>& userIds) {
    std::vector<std::string> unknown;
    for (const std::string& id : userIds) {
        // jobMembers_ keeps every answer, failures included, so an id goes to the cache once per
        // job.
        if (!jobMembers_.contains(id)) {
            unknown.push_back(id);
        }
    }
    if (!unknown.empty()) {
        const std::vector<MemberAnswer> answers = memberCache_->members(
            guildId, unknown, [this](const std::string& guild, const std::vector<std::string>& ids) {
                return readMemberBatch(guild, ids);
            });
        for (std::size_t i = 0; i < unknown.size(); ++i) {
            // A failed read is stored as nothing and so counts as answered for the rest of the
            // job.
            jobMembers_[unknown[i]] = answers[i].member;
        }
    }
    std::vector<std::optional<model::Member>> found;
    found.reserve(userIds.size());
    for (const std::string& id : userIds) {
        found.push_back(jobMembers_.at(id));
    }
    return found;
}

std::vector<std::string> MessageLookups::memberUserIds(const model::Message& message) const {
    std::vector<std::string> ids;
    auto want = [&](const std::string& id) {
        // Empty ids, ids already in the context's members cache and duplicates are skipped.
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
    return ids;
}

void MessageLookups::readPageMembers(const std::vector<model::Message>& page, bool mentions, bool authors) {
    const std::optional<std::string> guildId = context_.guildIdForMembers();
    // Nothing is read outside a guild or when neither kind of user is asked for.
    if (!guildId || (!mentions && !authors)) {
        return;
    }
    std::vector<std::string> ids;
    auto add = [&](const std::vector<std::string>& more) {
        for (const std::string& id : more) {
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
                ids.push_back(id);
            }
        }
    };
    for (const model::Message& message : page) {
        if (mentions) {
            add(mentionedUserIds(message));
        }
        if (authors) {
            add(memberUserIds(message));
        }
    }
    if (!ids.empty()) {
        // The answers are only kept in jobMembers_ here; readMembers and populateMentions record
        // them later.
        members(*guildId, ids);
    }
}

void MessageLookups::readMembers(const model::Message& message) {
    const std::optional<std::string> guildId = context_.guildIdForMembers();
    if (!guildId) {
        return;
    }
    const std::vector<std::string> ids = memberUserIds(message);
    if (ids.empty()) {
        return;
    }
    std::vector<std::optional<model::Member>> found = members(*guildId, ids);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Each member found, or nothing, is recorded in the context's members cache.
        context_.recordCachedMember(ids[i], std::move(found[i]));
    }
}

}  // namespace sw::exporter
