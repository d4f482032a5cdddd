#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/export/ExportContext.h"
#include "engine/export/lookups/MemberCache.h"
#include "engine/export/source/MessageSource.h"
#include "engine/model/Message.h"

namespace sw::exporter {

// The reads that enrich a message before it is rendered: mentioned users, channels and roles
// (every format), the members behind author and mentions (JSON in a guild), the users of each
// reaction (JSON) and the invites the text links to (HTML). Results go into the export context's
// maps, cached for the job (a failure as nothing, so an id costs one request at most), or onto the
// message. A failed read is silent; only a cancelled export stops them, with OperationCancelled.
// Members come from the run's MemberCache, of which the job keeps its own view: what it was
// answered stays answered for the job, failures included. Everything is read from the job's
// source (Discord, or an archive).
class MessageLookups {
  public:
    // Reads that the export waits for "all at once" run this many at a time.
    static constexpr std::size_t PARALLEL_READS = 8;
    // At most this many pages of users per reaction and kind (a million users); a server that
    // pages on without end is not followed further.
    static constexpr std::size_t MAX_REACTION_USER_PAGES = 10000;
    // A batch of more unknown members than this is read at once, when the source can.
    static constexpr std::size_t FEW_MEMBERS = 3;

    // Without `members`, the job's lookups keep a cache of their own.
    MessageLookups(ExportContext& context, const MessageSource& source,
                   std::shared_ptr<MemberCache> members = nullptr);

    // Reads in one batch the members that populateMentions (with `mentions`) and readMembers (with
    // `authors`) will want for these messages, so that a page costs one batch rather than a read
    // per user.
    void readPageMembers(const std::vector<model::Message>& page, bool mentions, bool authors);
    void populateMentions(const model::Message& message);
    void readMembers(const model::Message& message);
    // Every user of each reaction, page after page: those of normal reactions, then those of
    // burst (super) reactions, each marked. A reaction whose first read fails keeps no list.
    void readReactionUsers(model::Message& message);
    void readInvites(model::Message& message);

  private:
    model::ReactionUser reactionUser(const model::User& user, bool burst) const;
    // The users whose members populateMentions reads for the message; empty outside a guild.
    std::vector<std::string> mentionedUserIds(const model::Message& message) const;
    // The users whose members readMembers reads for the message.
    std::vector<std::string> memberUserIds(const model::Message& message) const;
    // The members of `userIds` as the job knows them, reading through the run's cache those it
    // has not been answered yet.
    std::vector<std::optional<model::Member>> members(const std::string& guildId,
                                                      const std::vector<std::string>& userIds);
    // Many users in one batch, and those it did not answer one by one.
    std::vector<MemberAnswer> readMemberBatch(const std::string& guildId,
                                              const std::vector<std::string>& userIds) const;
    // One member read per user, side by side.
    std::vector<MemberAnswer> readMembersOneByOne(const std::string& guildId,
                                                  const std::vector<std::string>& userIds) const;
    // The record `read` answers; nothing when Discord refused or gave no usable answer.
    template <typename Read>
    static auto orNothing(Read read) -> std::optional<decltype(read())> {
        try {
            return read();
        } catch (const discord::DiscordError&) {
            return std::nullopt;
        }
    }
    // Runs the reads side by side, PARALLEL_READS at a time, and returns when all are done.
    static void runAll(const std::vector<std::function<void()>>& reads);

    ExportContext& context_;
    const MessageSource& source_;
    std::shared_ptr<MemberCache> memberCache_;
    std::unordered_map<std::string, std::optional<model::Member>> jobMembers_;
};

}  // namespace sw::exporter
