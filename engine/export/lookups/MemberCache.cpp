/*
 * Lets the jobs of a run share member answers through shared futures keyed by guild and user id.
 * Under the lock, a call claims each id not yet in the map by planting its own promise's future
 * there. It then reads only the claimed ids outside the lock, and waits on the futures of ids that
 * other calls claimed. Answers with neither member nor absence are dropped from the map once
 * delivered, so a later call reads them again.
 */
#include "engine/export/lookups/MemberCache.h"

namespace sw::exporter {

std::vector<MemberAnswer> MemberCache::members(const std::string& guildId,
                                               const std::vector<std::string>& userIds,
                                               const MemberBatchRead& read) {
    std::vector<std::shared_future<MemberAnswer>> answers(userIds.size());
    std::vector<std::string> claimed;
    std::vector<std::promise<MemberAnswer>> promises;
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < userIds.size(); ++i) {
            Key key{guildId, userIds[i]};
            auto found = answers_.find(key);
            if (found == answers_.end()) {
                // promises and claimed grow together, so promises[i] answers claimed[i].
                promises.emplace_back();
                found = answers_.emplace(std::move(key), promises.back().get_future().share()).first;
                claimed.push_back(userIds[i]);
            }
            answers[i] = found->second;
        }
    }
    if (!claimed.empty()) {
        std::vector<MemberAnswer> readAnswers;
        try {
            readAnswers = read(guildId, claimed);
        } catch (...) {
            // A cancelled read teaches nothing: the ids are forgotten and every waiter learns why.
            std::lock_guard lock(mutex_);
            for (std::size_t i = 0; i < claimed.size(); ++i) {
                answers_.erase(Key{guildId, claimed[i]});
                promises[i].set_exception(std::current_exception());
            }
            throw;
        }
        // Ids that `read` left unanswered get empty answers, which are delivered but not kept.
        readAnswers.resize(claimed.size());
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < claimed.size(); ++i) {
            if (!readAnswers[i].member && !readAnswers[i].absent) {
                answers_.erase(Key{guildId, claimed[i]});
            }
            promises[i].set_value(std::move(readAnswers[i]));
        }
    }
    std::vector<MemberAnswer> result;
    result.reserve(userIds.size());
    for (const std::shared_future<MemberAnswer>& answer : answers) {
        // get blocks until the claiming call sets a value, and rethrows the exception it set.
        result.push_back(answer.get());
    }
    return result;
}

}  // namespace sw::exporter
