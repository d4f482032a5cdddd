// fetchThreads: the threads under chosen channels and forums, through the listings that suit the
// token kind.
#include <unordered_map>
#include <unordered_set>

#include "engine/discord/ChannelResolution.h"
#include "engine/discord/ChannelTypes.h"
#include "engine/discord/DiscordApiClient.h"
#include "engine/discord/DiscordObjects.h"
#include "engine/discord/RateLimiter.h"
#include "engine/discord/RetryAfter.h"
#include "engine/discord/Snowflake.h"
#include "engine/discord/TransportError.h"

namespace sw::discord {

namespace json = boost::json;

namespace {

// Archived listings are asked for in pages of this many threads.
constexpr int ARCHIVED_PAGE = 100;
// How often a thread search that answers "index not ready" (202) is asked again.
constexpr int SEARCH_NOT_READY_RETRIES = 3;

std::string percentEncode(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += HEX[byte >> 4];
            encoded += HEX[byte & 0x0F];
        }
    }
    return encoded;
}

const json::array* threadsOf(const json::object& page) {
    const json::value* threads = page.if_contains("threads");
    return threads != nullptr ? threads->if_array() : nullptr;
}

bool hasMore(const json::object& page) {
    return boolField(page, "has_more").value_or(false);
}

class ThreadFinder {
  public:
    ThreadFinder(const std::shared_ptr<const ApiContext>& context, const ThreadSearch& search)
        : context_(context),
          search_(search),
          client_(DiscordApiClient::sharedFor(context, search.token, search.preference, search.tokenKind)) {}

    std::vector<ChannelRecord> take() { return std::move(found_); }

    // Adds the listed thread under `parent` unless it has no usable id or was found already.
    // True when it was added.
    bool add(const json::value& entry, const ChannelRecord& parent) {
        const json::object* thread = entry.if_object();
        if (thread == nullptr) {
            return false;
        }
        const auto id = idField(*thread, "id");
        if (!id || !seen_.insert(*id).second) {
            return false;
        }
        ChannelRecord record;
        record.id = *id;
        const auto name = textField(*thread, "name");
        record.name = name && !name->empty() ? *name : *id;
        record.type = intField(*thread, "type").value_or(PublicThread);
        record.parentId = parent.id;
        record.parentName = parent.name;
        record.guildId = parent.guildId;
        record.guildName = parent.guildName;
        found_.push_back(std::move(record));
        return true;
    }

    // The JSON object of a 2xx answer; nothing for any failure. A thread search that answers 202
    // (Discord is still building the channel's index) is waited out and asked again a few times.
    std::optional<json::object> read(const std::string& endpoint) {
        for (int attempt = 0;; ++attempt) {
            net::HttpResponse response;
            try {
                response = client_->fetch(endpoint, FetchOptions{{}, search_.cancellation});
            } catch (const TransportError&) {
                return std::nullopt;
            }
            if (response.status == 202) {
                if (attempt >= SEARCH_NOT_READY_RETRIES) {
                    return std::nullopt;
                }
                wait(RateLimiter::boundedWait(bodyRetryAfter(response.body).value_or(1.0)));
                continue;
            }
            if (response.status < 200 || response.status > 299) {
                return std::nullopt;
            }
            boost::system::error_code error;
            json::value body = json::parse(response.body, error);
            if (error || !body.is_object()) {
                return std::nullopt;
            }
            return std::move(body.as_object());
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
            const auto page = read("/guilds/" + guildId + "/threads/active");
            const json::array* threads = page ? threadsOf(*page) : nullptr;
            if (threads == nullptr) {
                continue;
            }
            for (const json::value& entry : *threads) {
                const json::object* thread = entry.if_object();
                const auto parentId = thread != nullptr ? idField(*thread, "parent_id") : std::nullopt;
                if (const auto parent = parentId ? parentsById.find(*parentId) : parentsById.end();
                    parent != parentsById.end()) {
                    add(entry, *parent->second);
                }
            }
        }
        if (!search_.includeArchived) {
            return;
        }
        for (const ChannelRecord* channel : eligible) {
            archivedListing(*channel, "public");
            // Forum posts are public threads; only channels have private ones.
            if (!isForum(*channel)) {
                archivedListing(*channel, "private");
            }
        }
    }

    void archivedListing(const ChannelRecord& channel, std::string_view kind) {
        std::string cursor = search_.endSnowflake.empty() ? "" : snowflakeToIso8601(search_.endSnowflake);
        for (;;) {
            std::string endpoint = "/channels/" + channel.id + "/threads/archived/" + std::string(kind) +
                                   "?limit=" + std::to_string(ARCHIVED_PAGE);
            if (!cursor.empty()) {
                endpoint += "&before=" + percentEncode(cursor);
            }
            const auto page = read(endpoint);
            const json::array* threads = page ? threadsOf(*page) : nullptr;
            if (threads == nullptr) {
                return;
            }
            std::string next = cursor;
            bool added = false;
            for (const json::value& entry : *threads) {
                added = add(entry, channel) || added;
                const json::object* thread = entry.if_object();
                const json::object* metadata =
                    thread != nullptr ? objectField(*thread, "thread_metadata") : nullptr;
                if (const auto stamp =
                        metadata != nullptr ? textField(*metadata, "archive_timestamp") : std::nullopt) {
                    next = *stamp;
                }
            }
            // A page that adds nothing and leaves the cursor in place would be asked for forever.
            if (!hasMore(*page) || next.empty() || (!added && next == cursor)) {
                return;
            }
            cursor = std::move(next);
        }
    }

    void userSearch(const ChannelRecord& channel, bool archived) {
        const auto start = discordIdValue(search_.startSnowflake);
        std::size_t offset = 0;
        for (;;) {
            const auto page = read("/channels/" + channel.id +
                                   "/threads/search?sort_by=last_message_time&sort_order=desc&archived=" +
                                   (archived ? "true" : "false") + "&offset=" + std::to_string(offset));
            const json::array* threads = page ? threadsOf(*page) : nullptr;
            if (threads == nullptr) {
                return;
            }
            for (const json::value& entry : *threads) {
                // Threads come newest first: one whose last message is not after the start bound
                // ends the listing.
                if (const auto last = lastMessageId(entry); start && last && *last <= *start) {
                    return;
                }
                add(entry, channel);
                ++offset;
            }
            // A page that lists nothing leaves the offset in place: asking again would not advance.
            if (!hasMore(*page) || threads->empty()) {
                return;
            }
        }
    }

  private:
    // The thread's last message id, from its metadata or, as Discord sends it, the thread itself.
    static std::optional<std::uint64_t> lastMessageId(const json::value& entry) {
        const json::object* thread = entry.if_object();
        if (thread == nullptr) {
            return std::nullopt;
        }
        if (const json::object* metadata = objectField(*thread, "thread_metadata")) {
            if (const auto id = idField(*metadata, "last_message_id")) {
                return discordIdValue(*id);
            }
        }
        const auto id = idField(*thread, "last_message_id");
        return id ? discordIdValue(*id) : std::nullopt;
    }

    void wait(std::chrono::milliseconds duration) {
        context_->clock.sleepFor(duration, search_.cancellation);
        if (search_.cancellation != nullptr && search_.cancellation->cancelled()) {
            throw OperationCancelled();
        }
    }

    std::shared_ptr<const ApiContext> context_;
    const ThreadSearch& search_;
    std::shared_ptr<DiscordApiClient> client_;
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
