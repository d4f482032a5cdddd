#pragma once

#include <functional>
#include <vector>

#include "engine/discord/DiscordApi.h"
#include "engine/export/ExportContext.h"
#include "engine/model/Message.h"

namespace sw::exporter {

// The reads that enrich a message before it is rendered: mentioned users, channels and roles
// (every format), the members behind author and mentions (JSON in a guild), the users of each
// reaction (JSON) and the invites the text links to (HTML). Results go into the export context's
// maps, cached for the job (a failure as nothing, so an id costs one request at most), or onto the
// message. A failed read is silent; only a cancelled export stops them, with OperationCancelled.
class MessageLookups {
  public:
    // Reads that the export waits for "all at once" run this many at a time.
    static constexpr std::size_t PARALLEL_READS = 8;
    // At most this many pages of users per reaction and kind (a million users); a server that
    // pages on without end is not followed further.
    static constexpr std::size_t MAX_REACTION_USER_PAGES = 10000;

    MessageLookups(ExportContext& context, const discord::DiscordApi& api) : context_(context), api_(api) {}

    void populateMentions(const model::Message& message);
    void readMembers(const model::Message& message);
    // Every user of each reaction, page after page: those of normal reactions, then those of
    // burst (super) reactions, each marked. A reaction whose first read fails keeps no list.
    void readReactionUsers(model::Message& message);
    void readInvites(model::Message& message);

  private:
    model::ReactionUser reactionUser(const model::User& user, bool burst) const;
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
    const discord::DiscordApi& api_;
};

}  // namespace sw::exporter
