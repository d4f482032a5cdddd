#pragma once

#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/model/Member.h"

namespace sw::exporter {

// What one member read answered for a user: the member, or nothing. `absent` tells that Discord
// said the user is no member of the guild (a 404, or a gateway's "not found"), which stays true
// for the whole run; any other failure may pass and is not shared beyond the job that met it.
struct MemberAnswer {
    std::optional<model::Member> member;
    bool absent = false;
};

// Reads the members of `userIds` in one guild, one answer per id in the same order. Raises only
// when the export is cancelled.
using MemberBatchRead = std::function<std::vector<MemberAnswer>(const std::string& guildId,
                                                                const std::vector<std::string>& userIds)>;

// The members of every guild as the jobs of one run learned them: each user of a guild is read
// once per run, however many channels show them, members found and users found absent alike. A
// read in flight for one job is waited for by the others, not repeated. Safe to use from many
// threads at once.
class MemberCache {
  public:
    // The answers for `userIds` of `guildId`, in order. The ids the run does not know yet are read
    // with `read`, all in one call; those another job is reading are waited for. A failure that
    // is not an absence is answered but not kept, so a later job asks again.
    std::vector<MemberAnswer> members(const std::string& guildId, const std::vector<std::string>& userIds,
                                      const MemberBatchRead& read);

  private:
    using Key = std::pair<std::string, std::string>;  // guild id, user id

    std::mutex mutex_;
    std::map<Key, std::shared_future<MemberAnswer>> answers_;
};

}  // namespace sw::exporter
