// fetchThreads: the threads under chosen channels and forums, through the listings that suit the
// token kind.
#include <unordered_map>
#include <unordered_set>

#include "engine/discord/ChannelResolution.h"
#include "engine/discord/ChannelTypes.h"
#include "engine/discord/DiscordApi.h"
#include "engine/discord/Snowflake.h"
#include "engine/model/Snowflake.h"

namespace sw::discord {

namespace {

class ThreadFinder {
  public:
    ThreadFinder(const std::shared_ptr<const ApiContext>& context, const ThreadSearch& search)
        : search_(search),
          api_(context, search.token, search.preference, search.tokenKind, search.cancellation) {}

    std::vector<ChannelRecord> take() { return std::move(found_); }

    // Adds the listed thread under `parent` unless it has no usable id or was found already.
    // True when it was added.
    bool add(const model::Channel& thread, const ChannelRecord& parent) {
        if (!isDiscordId(thread.id) || !seen_.insert(thread.id).second) {
            return false;
        }
        model::Channel typed = thread;
        typed.type = thread.type.value_or(PublicThread);
        std::optional<ChannelRecord> record = channelRecord(typed, parent.guildId, parent.guildName);
        record->parentId = parent.id;
        record->parentName = parent.name;
        record->position.reset();
        record->topic.reset();
        record->nsfw.reset();
        found_.push_back(std::move(*record));
        return true;
    }

    // A listing; nothing for any failure.
    template <typename Read>
    static std::optional<model::ThreadListing> listing(Read read) {
        try {
            return read();
        } catch (const DiscordError&) {
            return std::nullopt;
        }
    }

    void botListings(const std::vector<const ChannelRecord*>& eligible) {
        // Active threads come per guild; keep those under a chosen channel or forum.
        std::vector<std::string> guildOrder;
        std::unordered_map<std::string, const ChannelRecord*> parentsById;
        for (const ChannelRecord* channel : eligible) {
            parentsById.emplace(channel->id, channel);
            if (std::ranges::find(guildOrder, channel->guildId) == guildOrder.end()) {
                guildOrder.push_back(channel->guildId);
            }
        }
        for (const std::string& guildId : guildOrder) {
            const auto page = listing([&] { return api_.activeThreads(guildId); });
            if (!page) {
                continue;
            }
            for (const model::Channel& thread : page->threads) {
                if (const auto parent =
                        thread.parent_id ? parentsById.find(*thread.parent_id) : parentsById.end();
                    parent != parentsById.end()) {
                    add(thread, *parent->second);
                }
            }
        }
        if (!search_.includeArchived) {
            return;
        }
        for (const ChannelRecord* channel : eligible) {
            archivedListing(*channel, ArchivedThreads::Public);
            // Forum posts are public threads; only channels have private ones.
            if (!isForum(*channel)) {
                archivedListing(*channel, ArchivedThreads::Private);
            }
        }
    }

    void archivedListing(const ChannelRecord& channel, ArchivedThreads kind) {
        std::string cursor = search_.endSnowflake.empty() ? "" : snowflakeToIso8601(search_.endSnowflake);
        for (;;) {
            const auto page = listing([&] { return api_.archivedThreads(channel.id, kind, cursor); });
            if (!page) {
                return;
            }
            std::string next = cursor;
            bool added = false;
            for (const model::Channel& thread : page->threads) {
                added = add(thread, channel) || added;
                if (thread.thread_metadata && thread.thread_metadata->archive_timestamp) {
                    next = *thread.thread_metadata->archive_timestamp;
                }
            }
            // A page that adds nothing and leaves the cursor in place would be asked for forever.
            if (!page->has_more.value_or(false) || next.empty() || (!added && next == cursor)) {
                return;
            }
            cursor = std::move(next);
        }
    }

    void userSearch(const ChannelRecord& channel, bool archived) {
        const auto start = model::snowflakeValue(search_.startSnowflake);
        std::size_t offset = 0;
        for (;;) {
            const auto page = listing([&] { return api_.searchThreads(channel.id, archived, offset); });
            if (!page) {
                return;
            }
            for (const model::Channel& thread : page->threads) {
                // Threads come newest first: one whose last message is not after the start bound
                // ends the listing.
                if (const auto last = lastMessageId(thread); start && last && *last <= *start) {
                    return;
                }
                add(thread, channel);
                ++offset;
            }
            // A page that lists nothing leaves the offset in place: asking again would not advance.
            if (!page->has_more.value_or(false) || page->threads.empty()) {
                return;
            }
        }
    }

  private:
    // The thread's last message id, from its metadata or, as Discord sends it, the thread itself.
    static std::optional<std::uint64_t> lastMessageId(const model::Channel& thread) {
        if (thread.thread_metadata && thread.thread_metadata->last_message_id) {
            if (const auto id = model::snowflakeValue(*thread.thread_metadata->last_message_id)) {
                return id;
            }
        }
        return thread.last_message_id ? model::snowflakeValue(*thread.last_message_id) : std::nullopt;
    }

    const ThreadSearch& search_;
    DiscordApi api_;
    std::vector<ChannelRecord> found_;
    std::unordered_set<std::string> seen_;
};

}  // namespace

std::vector<ChannelRecord> fetchThreads(const std::shared_ptr<const ApiContext>& context,
                                        const std::vector<ChannelRecord>& parents,
                                        const ThreadSearch& search) {
    const bool bot = search.tokenKind == TokenKind::Bot;
    std::vector<const ChannelRecord*> eligible;
    for (const ChannelRecord& channel : parents) {
        // Only digits reach a request path. Bots have no thread listings in direct messages.
        const bool canHaveThreads = !isNonExportable(channel.type) || isForum(channel);
        if (canHaveThreads && isDiscordId(channel.id) && isDiscordId(channel.guildId) &&
            !(bot && channel.isDirectMessage())) {
            eligible.push_back(&channel);
        }
    }
    if (eligible.empty()) {
        return {};
    }
    ThreadFinder finder(context, search);
    if (bot) {
        finder.botListings(eligible);
    } else {
        for (const ChannelRecord* channel : eligible) {
            finder.userSearch(*channel, false);
            if (search.includeArchived) {
                finder.userSearch(*channel, true);
            }
        }
    }
    return finder.take();
}

}  // namespace sw::discord
