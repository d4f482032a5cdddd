/*
 * Reads a world description from JSON text or a file into WorldData, checks every part, and
 * answers lookups of tokens, users, guilds and channels. Node wraps one JSON value with its dotted
 * path, so each check can name where a fault lies. WorldLoader walks the top level in a fixed
 * order: users, guilds, direct channels, tokens, messages, invites, CDN files, pending searches,
 * then flags. Later steps rely on earlier ones: tokens and message authors need users, and
 * messages and searches need channels. The finished WorldData is held through a shared pointer to
 * const, and lookups return pointers into it.
 */
#include "tools/fake-discord/World.h"

#include <openssl/evp.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "tools/fake-discord/Snowflake.h"

namespace sw::fake {

namespace json = boost::json;

namespace {

// Reads one part of the world file and names the place of any fault, e.g.
// "guilds[0].channels[2].id: expected a snowflake (decimal digits as text)".
class Node {
  public:
    // value_ is a reference, so the JSON tree must outlive every Node made from it; the nodes from
    // at() and items() point into the same tree.
    Node(const json::value& value, std::string path) : value_(value), path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    const json::value& value() const { return value_; }

    // Every message carries the node's path, so a fault reads e.g. "world file: guilds[0].name:
    // expected text".
    [[noreturn]] void fail(const std::string& what) const {
        throw WorldError("world file: " + (path_.empty() ? std::string("top level") : path_) + ": " + what);
    }

    const json::object& object() const {
        if (!value_.is_object()) {
            fail("expected an object");
        }
        return value_.as_object();
    }
    const json::array& array() const {
        if (!value_.is_array()) {
            fail("expected a list");
        }
        return value_.as_array();
    }
    std::string text() const {
        if (!value_.is_string()) {
            fail("expected text");
        }
        return std::string(value_.as_string());
    }
    bool flag() const {
        if (!value_.is_bool()) {
            fail("expected true or false");
        }
        return value_.as_bool();
    }
    // Ids must be JSON strings that parseSnowflake accepts; a bare JSON number fails here.
    std::string snowflake() const {
        if (!value_.is_string() || !parseSnowflake(value_.as_string())) {
            fail("expected a snowflake (decimal digits as text)");
        }
        return std::string(value_.as_string());
    }

    bool has(std::string_view key) const { return object().contains(key); }
    // A missing key fails on the parent's path. The child node gets "parent.key", or just "key" at
    // the top level.
    Node at(std::string_view key) const {
        const auto* found = object().if_contains(key);
        if (found == nullptr) {
            fail("missing \"" + std::string(key) + "\"");
        }
        return Node(*found, child(key));
    }
    std::vector<Node> items() const {
        std::vector<Node> nodes;
        const auto& list = array();
        for (std::size_t i = 0; i < list.size(); ++i) {
            nodes.emplace_back(list[i], path_ + "[" + std::to_string(i) + "]");
        }
        return nodes;
    }
    // A list under `key`, or none when the key is absent.
    std::vector<Node> itemsAt(std::string_view key) const {
        // Absent keys give an empty list, but a present key holding anything other than a list
        // fails.
        return has(key) ? at(key).items() : std::vector<Node>{};
    }
    std::vector<std::string> snowflakesAt(std::string_view key) const {
        std::vector<std::string> ids;
        for (const auto& item : itemsAt(key)) {
            ids.push_back(item.snowflake());
        }
        return ids;
    }

  private:
    std::string child(std::string_view key) const {
        return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
    }

    const json::value& value_;
    std::string path_;
};

// Parses the whole text, turning any parse fault into a WorldError that names the line.
json::value parseWorldText(std::string_view text) {
    json::stream_parser parser;
    boost::system::error_code error;
    const auto used = parser.write(text.data(), text.size(), error);
    if (!error) {
        // finish() runs only after write() accepted everything; it catches documents that stop
        // halfway, such as an unclosed object.
        parser.finish(error);
    }
    if (error) {
        const auto at = std::min(used, text.size());
        const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
        throw WorldError("world file is not valid JSON (line " + std::to_string(line) +
                         "): " + error.message());
    }
    return parser.release();
}

// Decodes Base64 text that may be wrapped over several lines.
std::string decodeBase64(const Node& node) {
    auto text = node.text();
    std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });
    if (text.size() % 4 != 0) {
        node.fail("not Base64 (length is not a multiple of 4)");
    }
    // Four characters give at most three bytes, so "QUJD" needs 3 bytes of room.
    std::string bytes(text.size() / 4 * 3, '\0');
    const int written =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (written < 0) {
        node.fail("not Base64");
    }
    // The decoder writes padding as zero bytes; the '=' signs say how many to drop.
    const auto padding = text.size() - std::min(text.size(), text.find_last_not_of('=') + 1);
    bytes.resize(static_cast<std::size_t>(written) - padding);
    return bytes;
}

class WorldLoader {
  public:
    explicit WorldLoader(const json::value& root) : root_(root, "") {}

    // Reading the top level as an object first makes a non-object document fail at "top level"
    // before any key is looked at.
    WorldData load() {
        root_.object();
        for (const auto& user : root_.itemsAt("users")) {
            addUser(user);
        }
        for (const auto& guild : root_.itemsAt("guilds")) {
            loadGuild(guild);
        }
        for (const auto& channel : root_.itemsAt("direct_channels")) {
            loadDirectChannel(channel);
        }
        // Runs after users, guild members and direct recipients are known, because each token's
        // user_id must name one of them. "tokens" is the only required top-level list.
        loadTokens();
        loadMessages();
        for (const auto& invite : root_.itemsAt("invites")) {
            const auto code = invite.at("code").text();
            // An invite is stored as given, checked only for a text code that no other invite
            // uses.
            if (!data_.invites.emplace(code, invite.object()).second) {
                invite.fail("duplicate invite code \"" + code + "\"");
            }
        }
        for (const auto& file : root_.itemsAt("cdn")) {
            loadCdnFile(file);
        }
        for (const auto& pending : root_.itemsAt("search_not_ready")) {
            loadPendingSearch(pending);
        }
        if (root_.has("signed_attachments")) {
            data_.signedAttachments = root_.at("signed_attachments").flag();
        }
        if (root_.has("placeholder_media")) {
            data_.placeholderMedia = root_.at("placeholder_media").flag();
        }
        // Every channel without a "messages" entry gets an empty store, so later code can use
        // channel.messages without checking it.
        for (auto& [id, channel] : data_.channels) {
            if (!channel.messages) {
                channel.messages =
                    std::make_shared<StoredMessages>(std::vector<std::pair<std::uint64_t, json::object>>{});
            }
        }
        return std::move(data_);
    }

  private:
    // A user needs a snowflake id and a text username. A second user with the same id fails.
    void addUser(const Node& node) {
        const auto id = node.at("id").snowflake();
        node.at("username").text();
        if (!data_.users.emplace(id, node.object()).second) {
            node.fail("duplicate user id " + id);
        }
    }

    // Ids are unique per kind; Discord itself gives the @everyone role its guild's id.
    void noteId(const Node& node, const std::string& id, const char* what) {
        if (!seenIds_[what].insert(id).second) {
            node.fail(std::string("duplicate ") + what + " id " + id);
        }
    }

    void loadGuild(const Node& node) {
        Guild guild;
        const auto id = node.at("id").snowflake();
        noteId(node, id, "guild");
        node.at("name").text();
        // The guild object keeps its own fields; channels, roles and members are stripped and held
        // apart in Guild.
        guild.object = node.object();
        for (const auto* key : {"channels", "roles", "members"}) {
            guild.object.erase(key);
        }
        for (const auto& role : node.itemsAt("roles")) {
            noteId(role, role.at("id").snowflake(), "role");
            role.at("name").text();
            guild.roles.push_back(role.value());
        }
        for (const auto& member : node.itemsAt("members")) {
            const auto user = member.at("user");
            const auto userId = user.at("id").snowflake();
            // A member whose user is not yet known adds that user. If the id is already known, the
            // users map keeps the earlier object.
            if (!data_.users.contains(userId)) {
                addUser(user);
            }
            if (!guild.members.emplace(userId, member.object()).second) {
                member.fail("duplicate member " + userId);
            }
        }
        std::vector<std::pair<Node, Channel>> threads;
        // Threads are checked only after every channel of the guild has been read, so a thread may
        // come before its parent in the list.
        for (const auto& item : node.itemsAt("channels")) {
            Channel channel = readChannel(item);
            channel.guildId = id;
            // The guild_id in the stored object is set to the enclosing guild's id, whatever the
            // file said.
            channel.object["guild_id"] = id;
            const auto channelId = std::string(channel.object["id"].as_string());
            if (channel.thread) {
                guild.threadIds.push_back(channelId);
                threads.emplace_back(item, channel);
            } else {
                guild.channelIds.push_back(channelId);
            }
            data_.channels.emplace(channelId, std::move(channel));
        }
        for (const auto& [item, thread] : threads) {
            const auto parent = item.at("parent_id").snowflake();
            // A parent must be a non-thread channel of this same guild; a thread under another
            // thread fails.
            if (std::find(guild.channelIds.begin(), guild.channelIds.end(), parent) ==
                guild.channelIds.end()) {
                item.fail("thread parent " + parent + " is not a channel of this guild");
            }
            const auto metadata = item.at("thread_metadata");
            // thread_metadata, its archived flag and archive_timestamp must all be present. The
            // timestamp may be null or ISO 8601 text.
            metadata.at("archived").flag();
            // null: a thread whose archive state never changed, as Discord may send it.
            if (!metadata.at("archive_timestamp").value().is_null() &&
                !parseIsoTimestamp(metadata.at("archive_timestamp").text())) {
                metadata.at("archive_timestamp").fail("expected an ISO 8601 time or null");
            }
        }
        data_.guilds.push_back(std::move(guild));
    }

    Channel readChannel(const Node& node) {
        Channel channel;
        const auto id = node.at("id").snowflake();
        noteId(node, id, "channel");
        const auto type = node.at("type");
        if (!type.value().is_int64()) {
            type.fail("expected a channel type number");
        }
        const auto typeNumber = type.value().as_int64();
        // Types 10, 11 and 12 count as threads; any other whole number is an ordinary channel.
        channel.thread = typeNumber == 10 || typeNumber == 11 || typeNumber == 12;
        channel.object = node.object();
        if (channel.thread) {
            // The world-only member_ids list is moved out of the served object into
            // threadMemberIds, and the owner is added to the end of that list.
            channel.threadMemberIds = node.snowflakesAt("member_ids");
            channel.object.erase("member_ids");
            if (node.has("owner_id")) {
                channel.threadMemberIds.push_back(node.at("owner_id").snowflake());
            }
        }
        return channel;
    }

    void loadDirectChannel(const Node& node) {
        Channel channel = readChannel(node);
        // readChannel has already proved type to be an integer, so as_int64 cannot throw here.
        const auto type = node.at("type").value().as_int64();
        if (type != 1 && type != 3) {
            node.at("type").fail("a direct channel has type 1 or 3");
        }
        // recipients is required; recipients not yet in users are added to it.
        for (const auto& recipient : node.at("recipients").items()) {
            const auto userId = recipient.at("id").snowflake();
            if (!data_.users.contains(userId)) {
                addUser(recipient);
            }
        }
        const auto id = node.at("id").snowflake();
        data_.directChannelIds.push_back(id);
        data_.channels.emplace(id, std::move(channel));
    }

    void loadTokens() {
        const auto tokens = root_.at("tokens");
        if (tokens.array().empty()) {
            tokens.fail("at least one token is needed");
        }
        for (const auto& node : tokens.items()) {
            TokenGrant grant;
            grant.token = node.at("token").text();
            if (grant.token.empty()) {
                node.at("token").fail("empty token");
            }
            // Only the "Bot " prefix decides whether a grant is a bot's, e.g. "Bot abc" is a bot
            // token and "abc" is not.
            grant.bot = grant.token.starts_with("Bot ");
            grant.userId = node.at("user_id").snowflake();
            if (!data_.users.contains(grant.userId)) {
                node.at("user_id").fail("no user " + grant.userId + " in \"users\"");
            }
            grant.guildIds = node.snowflakesAt("guild_ids");
            grant.deniedChannels = node.snowflakesAt("denied_channels");
            for (const auto& path : node.itemsAt("denied_paths")) {
                grant.deniedPaths.push_back(path.text());
            }
            // Duplicates are found by comparing with every earlier token, so each token is unique
            // and grant() can stop at its first match.
            for (const auto& known : data_.tokens) {
                if (known.token == grant.token) {
                    node.fail("duplicate token");
                }
            }
            data_.tokens.push_back(std::move(grant));
        }
    }

    // An author or reacting user given by id stands for that user of "users".
    json::value userRef(const Node& node) {
        if (node.value().is_string()) {
            const auto id = node.snowflake();
            const auto found = data_.users.find(id);
            if (found == data_.users.end()) {
                node.fail("no user " + id + " in \"users\"");
            }
            return found->second;
        }
        node.at("id").snowflake();
        return node.object();
    }

    void loadMessages() {
        if (!root_.has("messages")) {
            return;
        }
        const auto messages = root_.at("messages");
        // Keys of "messages" are channel ids and must name a guild, thread or direct channel read
        // earlier. Message ids must be unique within each channel's list.
        for (const auto& [key, value] : messages.object()) {
            const Node list(value, messages.path() + "." + std::string(key));
            const auto channel = data_.channels.find(std::string(key));
            if (channel == data_.channels.end()) {
                list.fail("no channel with this id in the world");
            }
            std::vector<std::pair<std::uint64_t, json::object>> stored;
            std::set<std::uint64_t> ids;
            for (const auto& item : list.items()) {
                auto message = readMessage(item, std::string(key));
                const auto id = *parseSnowflake(message["id"].as_string());
                if (!ids.insert(id).second) {
                    item.fail("duplicate message id " + std::to_string(id));
                }
                // Messages are stored in the order the file lists them.
                stored.emplace_back(id, std::move(message));
            }
            fillReferencedMessages(stored);
            channel->second.messages = std::make_shared<StoredMessages>(std::move(stored));
        }
    }

    // A reply without `referenced_message` gets it as Discord sends it: a copy of the original
    // without its reactions and its own referenced message, or null when the original is gone.
    // `"referenced_message_unfetched": true` (world-only) serves it without the field, as Discord
    // does when it did not load the original.
    static void fillReferencedMessages(std::vector<std::pair<std::uint64_t, json::object>>& messages) {
        // Points into the vector itself, which does not grow here, so the pointers stay valid
        // while copies are taken.
        std::map<std::uint64_t, const json::object*> byId;
        for (const auto& [id, message] : messages) {
            byId.emplace(id, &message);
        }
        std::vector<std::pair<std::size_t, json::value>> filled;
        for (std::size_t i = 0; i < messages.size(); ++i) {
            auto& message = messages[i].second;
            const auto* unfetched = message.if_contains("referenced_message_unfetched");
            const bool leaveOut = unfetched != nullptr && unfetched->is_bool() && unfetched->as_bool();
            // The world-only flag is removed from every message, whether or not it was true.
            message.erase("referenced_message_unfetched");
            if (leaveOut) {
                continue;
            }
            const auto* reference = message.if_contains("message_reference");
            if (message.at("type") != 19 || message.contains("referenced_message") || reference == nullptr ||
                !reference->is_object()) {
                continue;
            }
            const auto* target = reference->as_object().if_contains("message_id");
            const auto targetId =
                target != nullptr && target->is_string() ? parseSnowflake(target->as_string()) : std::nullopt;
            const auto found = targetId ? byId.find(*targetId) : byId.end();
            if (found == byId.end()) {
                filled.emplace_back(i, nullptr);
                continue;
            }
            json::object original = *found->second;
            original.erase("reactions");
            original.erase("referenced_message");
            filled.emplace_back(i, std::move(original));
        }
        // Written only after the loop, so every copy above was taken from messages before any of
        // them got a filled referenced_message.
        for (auto& [index, value] : filled) {
            messages[index].second["referenced_message"] = std::move(value);
        }
    }

    // Builds the served form of one message. channel_id and author are always set, and other
    // missing fields get defaults; fields the file gives are kept.
    json::object readMessage(const Node& node, const std::string& channelId) {
        const auto id = node.at("id").snowflake();
        json::object message = node.object();
        // A string author is replaced by the full user object; an object author needs a snowflake
        // id.
        message["author"] = userRef(node.at("author"));
        message["channel_id"] = channelId;
        message.emplace("type", 0);
        message.emplace("content", "");
        // The default timestamp is the time carried in the message's own id.
        message.emplace("timestamp", discordTimestamp(snowflakeUnixMs(*parseSnowflake(id))));
        message.emplace("edited_timestamp", nullptr);
        for (const auto* key : {"attachments", "embeds", "mentions", "mention_roles", "components"}) {
            message.emplace(key, json::array{});
        }
        message.emplace("pinned", false);
        message.emplace("tts", false);
        message.emplace("mention_everyone", false);
        message.emplace("flags", 0);
        // These world-only keys, when present, must be true or false.
        for (const auto* key : {"attachments_expired", "referenced_message_unfetched"}) {
            if (node.has(key)) {
                node.at(key).flag();
            }
        }
        // Who chose each answer of a poll (world-only `voters`), listed by the poll voters route.
        if (node.has("poll")) {
            json::array answers;
            for (const auto& item : node.at("poll").itemsAt("answers")) {
                json::object answer = item.object();
                if (item.has("voters")) {
                    json::array voters;
                    for (const auto& user : item.itemsAt("voters")) {
                        voters.push_back(userRef(user));
                    }
                    answer["voters"] = std::move(voters);
                }
                answers.push_back(std::move(answer));
            }
            // poll is an object by this point, because itemsAt on it already failed for any
            // non-object.
            message["poll"].as_object()["answers"] = std::move(answers);
        }
        if (node.has("reactions")) {
            json::array reactions;
            for (const auto& item : node.at("reactions").items()) {
                json::object reaction = item.object();
                // Every reaction needs an emoji with a "name" key; the name's value is not
                // checked.
                item.at("emoji").at("name");
                for (const auto* key : {"users", "burst_users"}) {
                    json::array users;
                    for (const auto& user : item.itemsAt(key)) {
                        users.push_back(userRef(user));
                    }
                    // users and burst_users are always written, as empty lists when absent, with
                    // each entry resolved like an author.
                    reaction[key] = std::move(users);
                }
                reactions.push_back(std::move(reaction));
            }
            message["reactions"] = std::move(reactions);
        }
        return message;
    }

    void loadPendingSearch(const Node& node) {
        PendingSearch pending;
        pending.channelId = node.at("channel_id").snowflake();
        const auto* channel =
            data_.channels.count(pending.channelId) ? &data_.channels.at(pending.channelId) : nullptr;
        // A pending search must name a guild channel that is not a thread; direct channels have an
        // empty guildId and fail.
        if (channel == nullptr || channel->thread || channel->guildId.empty()) {
            node.at("channel_id").fail("no guild channel with this id in the world");
        }
        if (node.has("answers")) {
            const auto answers = node.at("answers");
            // answers must be a whole number of at least 1. retry_after may be any number that is
            // not negative, including fractions.
            if (!answers.value().is_int64() || answers.value().as_int64() < 1) {
                answers.fail("expected a whole number of at least 1");
            }
            pending.answers = static_cast<int>(answers.value().as_int64());
        }
        if (node.has("retry_after")) {
            const auto retryAfter = node.at("retry_after");
            if (!retryAfter.value().is_number() || retryAfter.value().to_number<double>() < 0) {
                retryAfter.fail("expected a number of seconds");
            }
            pending.retryAfterSeconds = retryAfter.value().to_number<double>();
        }
        data_.pendingSearches.push_back(std::move(pending));
    }

    void loadCdnFile(const Node& node) {
        auto path = node.at("path").text();
        // Paths under /api/ are refused, so CDN files cannot sit on API routes.
        if (!path.starts_with('/') || path.starts_with("/api/")) {
            node.at("path").fail("a CDN path begins with \"/\" and lies outside /api/");
        }
        CdnFile file;
        file.contentType =
            node.has("content_type") ? node.at("content_type").text() : "application/octet-stream";
        // True when both keys or neither are present; exactly one must be given.
        if (node.has("text") == node.has("base64")) {
            node.fail("give exactly one of \"text\" and \"base64\"");
        }
        file.bytes = node.has("text") ? node.at("text").text() : decodeBase64(node.at("base64"));
        if (!data_.cdn.emplace(path, std::move(file)).second) {
            node.fail("duplicate CDN path " + path);
        }
    }

    Node root_;
    WorldData data_;
    std::map<std::string, std::set<std::string>> seenIds_;
};

}  // namespace

World::World(std::shared_ptr<const WorldData> data) : data_(std::move(data)) {}

World World::fromJson(std::string_view jsonText) {
    const auto root = parseWorldText(jsonText);
    return World(std::make_shared<WorldData>(WorldLoader(root).load()));
}

// Reads the file as bytes and prefixes any load fault with the file path.
World World::fromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw WorldError("cannot open world file " + path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        throw WorldError("cannot read world file " + path);
    }
    try {
        return fromJson(text.str());
    } catch (const WorldError& error) {
        throw WorldError(path + ": " + error.what());
    }
}

// Compares the whole value exactly against each known token in file order and returns the first
// match, or null when none matches.
const TokenGrant* World::grant(std::string_view authorization) const {
    for (const auto& grant : data_->tokens) {
        if (grant.token == authorization) {
            return &grant;
        }
    }
    return nullptr;
}

const json::object* World::user(const std::string& id) const {
    const auto found = data_->users.find(id);
    return found == data_->users.end() ? nullptr : &found->second;
}

// Searches guilds in order by id; a null return means no such guild.
const Guild* World::guild(const std::string& id) const {
    for (const auto& guild : data_->guilds) {
        if (guild.object.at("id").as_string() == id) {
            return &guild;
        }
    }
    return nullptr;
}

// The returned pointer stays valid as long as this World's data lives.
const Channel* World::channel(const std::string& id) const {
    const auto found = data_->channels.find(id);
    return found == data_->channels.end() ? nullptr : &found->second;
}

}  // namespace sw::fake
