/*
 * Answers read requests of a fake chat API from an in-memory World. answerApi splits the path into
 * segments and hands them to a short-lived Api object, which holds references to the world, the
 * token's grant, the query parameters and the mutable serving state. route dispatches on the first
 * segment to the user, guild, channel and invite handlers; guild and channel handlers check the
 * grant's guild list and denied channels before answering. Query values are parsed into variants
 * that hold either the value or a ready 400 Reply, and each handler returns that Reply at once.
 * routeBucketKey separately reduces a path to a key in which id segments become {id}.
 */
#include "tools/fake-discord/ApiRoutes.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <variant>

#include "tools/fake-discord/MessagePaging.h"
#include "tools/fake-discord/Snowflake.h"

namespace sw::fake {

namespace json = boost::json;

// The body is {"message", "code"} with the given HTTP status. The fourth Reply member is left
// empty.
Reply errorReply(int status, std::string_view message, int code) {
    return {
        status, "application/json", json::serialize(json::object{{"message", message}, {"code", code}}), {}};
}

Reply unauthorizedReply() {
    return errorReply(401, "401: Unauthorized", 0);
}

// Adds key:value to the serialized object, with the value written as a JSON number of at most
// three decimals. The text is spliced in just before the closing brace, so the body must serialize
// as an object. For example, 1.5 becomes "1.500", is trimmed to "1.5", and is appended as
// ,"retry_after":1.5.
std::string withDecimal(const json::object& body, std::string_view key, double value) {
    char number[32];
    std::snprintf(number, sizeof number, "%.3f", value);
    std::string text = number;
    // "%.3f" always writes a '.', so the trim stops at the dot at the latest. "2.000" becomes "2."
    // and then "2" below, and "0.000" ends as "0".
    text.erase(text.find_last_not_of('0') + 1);
    if (text.ends_with('.')) {
        text.pop_back();
    }
    auto serialized = json::serialize(body);
    // size() - 1 is the position of '}'. An empty object gets no leading comma, so it yields
    // {"key":n}.
    serialized.insert(serialized.size() - 1,
                      std::string(body.empty() ? "" : ",") + json::serialize(json::string(key)) + ":" + text);
    return serialized;
}

namespace {

// Empty segments are dropped, so "//channels/5/" gives ["channels", "5"]. The segments are views
// into the caller's string, which must outlive them.
std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> segments;
    while (!path.empty()) {
        if (path.front() == '/') {
            path.remove_prefix(1);
            continue;
        }
        // find returns npos after the last '/'. Clamping it to size() makes the final segment take
        // the rest of the path.
        const auto end = std::min(path.find('/'), path.size());
        segments.push_back(path.substr(0, end));
        path.remove_prefix(end);
    }
    return segments;
}

Reply jsonReply(const json::value& value) {
    return {200, "application/json", json::serialize(value), {}};
}

// Discord's answer to a bad query value: 400 with the field's error under "errors".
Reply invalidForm(std::string_view field, std::string_view code, std::string_view message) {
    // Nests the error as {field: {"_errors": [{code, message}]}} under "errors".
    json::object errors{
        {std::string(field), {{"_errors", json::array{{{"code", code}, {"message", message}}}}}}};
    return {
        400,
        "application/json",
        json::serialize(json::object{{"message", "Invalid Form Body"}, {"code", 50035}, {"errors", errors}}),
        {}};
}

Reply missingAccess() {
    return errorReply(403, "Missing Access", 50001);
}
Reply unknownChannel() {
    return errorReply(404, "Unknown Channel", 10003);
}
Reply unknownGuild() {
    return errorReply(404, "Unknown Guild", 10004);
}
Reply notFound() {
    return errorReply(404, "404: Not Found", 0);
}

// Gives -1 when "type" is missing or not an integer, so it equals none of the type numbers
// compared against below.
std::int64_t channelType(const json::object& channel) {
    const auto* type = channel.if_contains("type");
    return type != nullptr && type->is_int64() ? type->as_int64() : -1;
}

const json::object* threadMetadata(const json::object& thread) {
    const auto* metadata = thread.if_contains("thread_metadata");
    return metadata != nullptr && metadata->is_object() ? &metadata->as_object() : nullptr;
}

// Only an explicit boolean true counts. A thread with no metadata, or a non-bool value, is treated
// as not archived.
bool isArchived(const json::object& thread) {
    const auto* metadata = threadMetadata(thread);
    const auto* archived = metadata ? metadata->if_contains("archived") : nullptr;
    return archived != nullptr && archived->is_bool() && archived->as_bool();
}

// Gives 0 when the stamp is missing, not a string or unparsable. Such threads sort as the oldest
// and pass any positive `before` bound.
std::int64_t archiveTime(const json::object& thread) {
    const auto* metadata = threadMetadata(thread);
    const auto* stamp = metadata ? metadata->if_contains("archive_timestamp") : nullptr;
    return stamp != nullptr && stamp->is_string() ? parseIsoTimestamp(stamp->as_string()).value_or(0) : 0;
}

// Gives 0 for a missing, non-string or unparsable id. lastActivity relies on 0 meaning "no id" in
// its if-conditions.
std::uint64_t idOf(const json::object& object, std::string_view key) {
    const auto* value = object.if_contains(key);
    return value != nullptr && value->is_string() ? parseSnowflake(value->as_string()).value_or(0) : 0;
}

// The time a thread was last active, for "last_message_time" ordering.
std::uint64_t lastActivity(const json::object& thread) {
    if (const auto id = idOf(thread, "last_message_id")) {
        return id;
    }
    if (const auto* metadata = threadMetadata(thread)) {
        if (const auto id = idOf(*metadata, "last_message_id")) {
            return id;
        }
    }
    return idOf(thread, "id");
}

// Lives for a single request and keeps only references. The World, grant, query and state must
// outlive it, which holds in answerApi because the temporary dies at the end of that statement.
class Api {
  public:
    Api(const World& world, const TokenGrant& grant, const QueryParams& query, ServingState& state)
        : world_(world), grant_(grant), query_(query), state_(state) {}

    // Under /users, any id other than @me is looked up as a user only with exactly two segments. A
    // third segment under @me other than guilds or channels falls through to the 404 at the end.
    Reply route(const std::vector<std::string_view>& s) {
        const auto n = s.size();
        if (n >= 2 && s[0] == "users") {
            if (s[1] != "@me") {
                return n == 2 ? user(std::string(s[1])) : notFound();
            }
            if (n == 2) {
                return jsonReply(*world_.user(grant_.userId));
            }
            if (n == 3 && s[2] == "guilds") {
                return myGuilds();
            }
            if (n == 3 && s[2] == "channels") {
                return directChannels();
            }
        }
        if (n >= 2 && s[0] == "guilds") {
            return guildRoute(s);
        }
        if (n >= 2 && s[0] == "channels") {
            return channelRoute(s);
        }
        if (n == 2 && s[0] == "invites") {
            const auto found = world_.data().invites.find(std::string(s[1]));
            if (found == world_.data().invites.end()) {
                return errorReply(404, "Unknown Invite", 10006);
            }
            return jsonReply(found->second);
        }
        return notFound();
    }

  private:
    Reply user(const std::string& id) {
        const auto* found = world_.user(id);
        return found ? jsonReply(*found) : errorReply(404, "Unknown User", 10013);
    }

    // An empty guild list in the grant means every guild is visible.
    bool seesGuild(const std::string& id) const {
        return grant_.guildIds.empty() ||
               std::find(grant_.guildIds.begin(), grant_.guildIds.end(), id) != grant_.guildIds.end();
    }

    // Partial guilds in id order, as Discord pages them: at most `limit` (1-200, default 200)
    // after the `after` id, or the last `limit` before the `before` id.
    Reply myGuilds() {
        // Parameters are checked in the order limit, before, after, with_counts. The first invalid
        // one decides the 400 reply.
        const auto limit = intParam("limit", 200, 1, 200);
        if (const auto* error = std::get_if<Reply>(&limit)) {
            return *error;
        }
        auto before = snowflakeParam("before");
        if (const auto* error = std::get_if<Reply>(&before)) {
            return *error;
        }
        auto after = snowflakeParam("after");
        if (const auto* error = std::get_if<Reply>(&after)) {
            return *error;
        }
        const auto withCounts = boolParam("with_counts");
        if (const auto* error = std::get_if<Reply>(&withCounts)) {
            return *error;
        }
        const auto beforeId = std::get<std::optional<std::uint64_t>>(before);
        const auto afterId = std::get<std::optional<std::uint64_t>>(after);
        // Numeric ids are paired with the guilds so that sorting is numeric. Sorting the id
        // strings would put "9" after "10".
        std::vector<std::pair<std::uint64_t, const Guild*>> visible;
        for (const auto& guild : world_.data().guilds) {
            const auto id = idOf(guild.object, "id");
            // `before` and `after` are both exclusive bounds and can be combined.
            if (seesGuild(std::string(guild.object.at("id").as_string())) && (!beforeId || id < *beforeId) &&
                (!afterId || id > *afterId)) {
                visible.emplace_back(id, &guild);
            }
        }
        std::sort(visible.begin(), visible.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        const auto count = std::min(visible.size(), static_cast<std::size_t>(std::get<int>(limit)));
        // `before` alone takes the guilds just below it; otherwise the first ones after the cursor.
        const auto first = beforeId && !afterId ? visible.size() - count : 0;
        json::array guilds;
        for (auto i = first; i < first + count; ++i) {
            const auto& guild = *visible[i].second;
            // Each guild is copied and turned into its partial form: owner_id becomes a boolean
            // "owner" for the token's user. emplace leaves any permissions or features already in
            // the world data unchanged.
            json::object partial = guild.object;
            const auto* owner = partial.if_contains("owner_id");
            partial["owner"] = owner != nullptr && owner->is_string() && owner->as_string() == grant_.userId;
            partial.erase("owner_id");
            partial.emplace("permissions", "2248473465835073");
            partial.emplace("features", json::array{});
            if (std::get<std::optional<bool>>(withCounts).value_or(false)) {
                partial["approximate_member_count"] = guild.members.size();
                // The presence count is half the members rounded up. For example, 5 members give 3
                // and 0 members give 0.
                partial["approximate_presence_count"] = (guild.members.size() + 1) / 2;
            }
            guilds.push_back(std::move(partial));
        }
        return jsonReply(guilds);
    }

    Reply directChannels() {
        json::array channels;
        // Bots have no direct-message list.
        if (!grant_.bot) {
            for (const auto& id : world_.data().directChannelIds) {
                channels.push_back(world_.channel(id)->object);
            }
        }
        return jsonReply(channels);
    }

    // Existence is checked before visibility. An unknown id gives 404 even for a restricted grant,
    // while a known but unseen guild gives 403.
    Reply guildRoute(const std::vector<std::string_view>& s) {
        const auto* guild = world_.guild(std::string(s[1]));
        if (guild == nullptr) {
            return unknownGuild();
        }
        if (!seesGuild(std::string(s[1]))) {
            return missingAccess();
        }
        const auto n = s.size();
        if (n == 2) {
            // The roles array is added only to the full guild reply, not to the stored object.
            json::object object = guild->object;
            object["roles"] = guild->roles;
            return jsonReply(object);
        }
        if (n == 3 && s[2] == "channels") {
            json::array channels;
            for (const auto& id : guild->channelIds) {
                channels.push_back(world_.channel(id)->object);
            }
            return jsonReply(channels);
        }
        if (n == 3 && s[2] == "roles") {
            return jsonReply(guild->roles);
        }
        if (n == 4 && s[2] == "members") {
            const auto found = guild->members.find(std::string(s[3]));
            if (found == guild->members.end()) {
                return errorReply(404, "Unknown Member", 10007);
            }
            return jsonReply(found->second);
        }
        // Only bot tokens get active threads. Archived threads and threads on the grant's denied
        // list are left out, and "members" is always empty.
        if (n == 4 && s[2] == "threads" && s[3] == "active") {
            if (!grant_.bot) {
                return errorReply(403, "Only bots can use this endpoint", 20002);
            }
            json::array threads;
            for (const auto& id : guild->threadIds) {
                const auto& thread = world_.channel(id)->object;
                if (!isArchived(thread) && !denied(id)) {
                    threads.push_back(thread);
                }
            }
            return jsonReply(json::object{{"threads", threads}, {"members", json::array{}}});
        }
        return notFound();
    }

    bool denied(const std::string& channelId) const {
        const auto& list = grant_.deniedChannels;
        return std::find(list.begin(), list.end(), channelId) != list.end();
    }

    // 403 when the token may not read the channel (or the thread's parent).
    std::optional<Reply> checkAccess(const Channel& channel, const std::string& id) const {
        if (denied(id)) {
            return missingAccess();
        }
        if (channel.guildId.empty()) {
            return grant_.bot ? std::optional(missingAccess()) : std::nullopt;
        }
        if (!seesGuild(channel.guildId)) {
            return missingAccess();
        }
        if (channel.thread) {
            const auto* parent = channel.object.if_contains("parent_id");
            if (parent != nullptr && parent->is_string() && denied(std::string(parent->as_string()))) {
                return missingAccess();
            }
        }
        return std::nullopt;
    }

    // Past the n == 2 return, s has at least three segments, so s[2] is always present in the
    // checks below.
    Reply channelRoute(const std::vector<std::string_view>& s) {
        const auto id = std::string(s[1]);
        const auto* channel = world_.channel(id);
        if (channel == nullptr) {
            return unknownChannel();
        }
        if (auto refused = checkAccess(*channel, id)) {
            return *refused;
        }
        const auto n = s.size();
        if (n == 2) {
            return jsonReply(channel->object);
        }
        if (s[2] == "messages") {
            // Forums and media channels hold posts (threads), never messages of their own.
            if (const auto type = channelType(channel->object); type == 15 || type == 16) {
                return errorReply(400, "Cannot execute action on this channel type", 50024);
            }
            if (n == 3) {
                return messages(*channel);
            }
            const auto messageId = parseSnowflake(s[3]);
            // An id that is not a snowflake and an id not found in the channel both give Unknown
            // Message.
            const auto index = messageId ? channel->messages->find(*messageId) : std::nullopt;
            if (!index) {
                return errorReply(404, "Unknown Message", 10008);
            }
            if (n == 4) {
                return jsonReply(served(channel->messages->messageAt(*index)));
            }
            if (n == 6 && s[4] == "reactions") {
                return reactionUsers(channel->messages->messageAt(*index), s[5]);
            }
            return notFound();
        }
        if (n == 6 && s[2] == "polls" && s[4] == "answers") {
            const auto messageId = parseSnowflake(s[3]);
            const auto index = messageId ? channel->messages->find(*messageId) : std::nullopt;
            if (!index) {
                return errorReply(404, "Unknown Message", 10008);
            }
            return pollVoters(channel->messages->messageAt(*index), s[5]);
        }
        if (n == 5 && s[2] == "threads" && s[3] == "archived" && (s[4] == "public" || s[4] == "private")) {
            return archivedThreads(*channel, id, s[4] == "private");
        }
        if (n == 7 && s[2] == "users" && s[3] == "@me" && s[4] == "threads" && s[5] == "archived" &&
            s[6] == "private") {
            return joinedPrivateThreads(*channel, id);
        }
        if (n == 4 && s[2] == "threads" && s[3] == "search") {
            return searchThreads(*channel, id);
        }
        return notFound();
    }

    // Takes the message by value, adapts it to the requesting user with servedMessage, then runs
    // it through the signer held in the shared serving state. Every served message passes through
    // this path.
    json::object served(json::object message) {
        auto answer = servedMessage(std::move(message), grant_.userId);
        state_.signer.signMessage(answer);
        return answer;
    }

    // Reads an integer query value in [low, high]; the fallback when absent.
    std::variant<int, Reply> intParam(std::string_view name, int fallback, int low, int high) const {
        const auto found = query_.find(name);
        if (found == query_.end()) {
            return fallback;
        }
        const auto& text = found->second;
        int value = 0;
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || ec != std::errc{} || ptr != text.data() + text.size()) {
            return invalidForm(name, "NUMBER_TYPE_COERCE", "Value \"" + text + "\" is not int.");
        }
        if (value < low) {
            return invalidForm(name, "NUMBER_TYPE_MIN",
                               "int value should be greater than or equal to " + std::to_string(low) + ".");
        }
        if (value > high) {
            return invalidForm(name, "NUMBER_TYPE_MAX",
                               "int value should be less than or equal to " + std::to_string(high) + ".");
        }
        return value;
    }

    // An absent parameter is an empty optional, not an error. Only present text that
    // parseSnowflake rejects produces the 400.
    std::variant<std::optional<std::uint64_t>, Reply> snowflakeParam(std::string_view name) const {
        const auto found = query_.find(name);
        if (found == query_.end()) {
            return std::optional<std::uint64_t>{};
        }
        const auto id = parseSnowflake(found->second);
        if (!id) {
            return invalidForm(name, "NUMBER_TYPE_COERCE",
                               "Value \"" + found->second + "\" is not snowflake.");
        }
        return id;
    }

    // "true" or "false"; nothing when absent.
    std::variant<std::optional<bool>, Reply> boolParam(std::string_view name) const {
        const auto found = query_.find(name);
        if (found == query_.end()) {
            return std::optional<bool>{};
        }
        if (found->second != "true" && found->second != "false") {
            return invalidForm(name, "BOOLEAN_TYPE_COERCE",
                               "Value \"" + found->second + "\" is not boolean.");
        }
        return std::optional<bool>(found->second == "true");
    }

    // limit defaults to 50 within 1–100. before, after and around are read in that order, and the
    // first bad one is returned. How they combine is left to selectPage.
    Reply messages(const Channel& channel) {
        PageQuery page;
        const auto limit = intParam("limit", 50, 1, 100);
        if (const auto* error = std::get_if<Reply>(&limit)) {
            return *error;
        }
        page.limit = std::get<int>(limit);
        for (auto [name, target] : {std::pair{"before", &page.before}, std::pair{"after", &page.after},
                                    std::pair{"around", &page.around}}) {
            auto value = snowflakeParam(name);
            if (const auto* error = std::get_if<Reply>(&value)) {
                return *error;
            }
            *target = std::get<std::optional<std::uint64_t>>(value);
        }
        json::array list;
        for (const auto index : selectPage(*channel.messages, page)) {
            list.push_back(served(channel.messages->messageAt(index)));
        }
        return jsonReply(list);
    }

    // Users behind one reaction in id order after `after`: standard emoji by themselves, custom
    // emoji only as "name:id"; `type=1` lists the burst (super) reactions.
    Reply reactionUsers(const json::object& message, std::string_view emoji) {
        const auto limit = intParam("limit", 25, 1, 100);
        if (const auto* error = std::get_if<Reply>(&limit)) {
            return *error;
        }
        const auto type = intParam("type", 0, 0, 1);
        if (const auto* error = std::get_if<Reply>(&type)) {
            return *error;
        }
        auto after = snowflakeParam("after");
        if (const auto* error = std::get_if<Reply>(&after)) {
            return *error;
        }
        const auto afterId = std::get<std::optional<std::uint64_t>>(after).value_or(0);
        const auto* reaction = findReaction(message, emoji);
        if (reaction == nullptr) {
            // Nobody reacted with a standard emoji: an empty list. Anything else names no emoji.
            const bool standard = emoji.find(':') == std::string_view::npos &&
                                  std::any_of(emoji.begin(), emoji.end(), [](char c) { return c & 0x80; });
            return standard ? jsonReply(json::array{}) : errorReply(400, "Unknown Emoji", 10014);
        }
        std::vector<std::pair<std::uint64_t, json::object>> users;
        // type=1 reads the "burst_users" array instead of "users".
        const auto* list = reaction->if_contains(std::get<int>(type) == 1 ? "burst_users" : "users");
        if (list != nullptr && list->is_array()) {
            for (const auto& user : list->as_array()) {
                const auto id = idOf(user.as_object(), "id");
                if (id > afterId) {
                    users.emplace_back(id, user.as_object());
                }
            }
        }
        // The list is sorted by numeric id before the limit is applied, so the page holds the
        // lowest ids after the cursor.
        std::sort(users.begin(), users.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        json::array page;
        for (std::size_t i = 0; i < users.size() && i < static_cast<std::size_t>(std::get<int>(limit)); ++i) {
            page.push_back(users[i].second);
        }
        return jsonReply(page);
    }

    // GET /channels/{c}/polls/{m}/answers/{a}: the users who chose an answer, in id order,
    // `limit` (1–100, 25) after the user id `after`, as {"users": [...]}.
    Reply pollVoters(const json::object& message, std::string_view answerId) {
        const auto limit = intParam("limit", 25, 1, 100);
        if (const auto* error = std::get_if<Reply>(&limit)) {
            return *error;
        }
        auto after = snowflakeParam("after");
        if (const auto* error = std::get_if<Reply>(&after)) {
            return *error;
        }
        const auto afterId = std::get<std::optional<std::uint64_t>>(after).value_or(0);
        const auto* poll = message.if_contains("poll");
        const auto* answers =
            poll != nullptr && poll->is_object() ? poll->as_object().if_contains("answers") : nullptr;
        // A message without a poll or an answers array gives the generic 404, not Unknown Message.
        if (answers == nullptr || !answers->is_array()) {
            return notFound();
        }
        for (const auto& item : answers->as_array()) {
            const auto* id = item.is_object() ? item.as_object().if_contains("answer_id") : nullptr;
            if (id == nullptr || !id->is_int64() || std::to_string(id->as_int64()) != answerId) {
                continue;
            }
            std::vector<std::pair<std::uint64_t, json::object>> voters;
            if (const auto* list = item.as_object().if_contains("voters");
                list != nullptr && list->is_array()) {
                for (const auto& user : list->as_array()) {
                    if (const auto userId = idOf(user.as_object(), "id"); userId > afterId) {
                        voters.emplace_back(userId, user.as_object());
                    }
                }
            }
            std::sort(voters.begin(), voters.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            json::array page;
            for (std::size_t i = 0; i < voters.size() && i < static_cast<std::size_t>(std::get<int>(limit));
                 ++i) {
                page.push_back(voters[i].second);
            }
            return jsonReply(json::object{{"users", std::move(page)}});
        }
        return notFound();
    }

    // An emoji with a string id counts as custom and is matched only as "name:id". Otherwise the
    // name alone is matched, with a non-string name read as "".
    static const json::object* findReaction(const json::object& message, std::string_view emoji) {
        const auto* reactions = message.if_contains("reactions");
        if (reactions == nullptr || !reactions->is_array()) {
            return nullptr;
        }
        for (const auto& item : reactions->as_array()) {
            const auto& reaction = item.as_object();
            const auto& e = reaction.at("emoji").as_object();
            const std::string name(e.at("name").is_string() ? e.at("name").as_string() : "");
            const auto* customId = e.if_contains("id");
            const bool custom = customId != nullptr && customId->is_string();
            if (custom ? emoji == name + ":" + std::string(customId->as_string()) : emoji == name) {
                return &reaction;
            }
        }
        return nullptr;
    }

    // Walks the parent's guild thread list and keeps the threads whose parent_id equals parentId,
    // in the guild's order. A channel whose guild is unknown yields an empty list.
    std::vector<const json::object*> threadsOf(const Channel& parent, const std::string& parentId) const {
        std::vector<const json::object*> threads;
        const auto* guild = world_.guild(parent.guildId);
        if (guild == nullptr) {
            return threads;
        }
        for (const auto& id : guild->threadIds) {
            const auto& thread = world_.channel(id)->object;
            const auto* owner = thread.if_contains("parent_id");
            if (owner != nullptr && owner->is_string() && owner->as_string() == parentId) {
                threads.push_back(&thread);
            }
        }
        return threads;
    }

    // Threads and guildless channels cannot hold threads, so they get error 50024. limit defaults
    // to 50 within 2–100.
    Reply archivedThreads(const Channel& parent, const std::string& parentId, bool privateThreads) {
        if (parent.thread || parent.guildId.empty()) {
            return errorReply(400, "Cannot execute action on this channel type", 50024);
        }
        const auto limit = intParam("limit", 50, 2, 100);
        if (const auto* error = std::get_if<Reply>(&limit)) {
            return *error;
        }
        std::optional<std::int64_t> before;
        if (const auto found = query_.find("before"); found != query_.end()) {
            // `before` is first tried as an ISO timestamp. A snowflake is accepted too and
            // converted to its time with snowflakeUnixMs; text that is neither gives
            // DATE_TIME_TYPE_PARSE.
            before = parseIsoTimestamp(found->second);
            if (const auto id = parseSnowflake(found->second); !before && id) {
                before = snowflakeUnixMs(*id);
            }
            if (!before) {
                return invalidForm("before", "DATE_TIME_TYPE_PARSE",
                                   "Could not interpret \"" + found->second + "\" as date or time.");
            }
        }
        std::vector<const json::object*> listed;
        for (const auto* thread : threadsOf(parent, parentId)) {
            const auto type = channelType(*thread);
            // Public listing takes thread types 10 and 11, and private listing takes type 12. Only
            // archived threads older than `before` are kept.
            const bool matches = privateThreads ? type == 12 : (type == 10 || type == 11);
            if (matches && isArchived(*thread) && (!before || archiveTime(*thread) < *before)) {
                listed.push_back(thread);
            }
        }
        // Newest archive first. stable_sort keeps threads with equal stamps in the guild's order.
        std::stable_sort(listed.begin(), listed.end(),
                         [](const auto* a, const auto* b) { return archiveTime(*a) > archiveTime(*b); });
        return threadPage(listed, static_cast<std::size_t>(std::get<int>(limit)));
    }

    // Archived private threads the account joined, newest thread id first; `before` is a thread id.
    Reply joinedPrivateThreads(const Channel& parent, const std::string& parentId) {
        if (parent.thread || parent.guildId.empty()) {
            return errorReply(400, "Cannot execute action on this channel type", 50024);
        }
        const auto limit = intParam("limit", 50, 2, 100);
        if (const auto* error = std::get_if<Reply>(&limit)) {
            return *error;
        }
        const auto before = snowflakeParam("before");
        if (const auto* error = std::get_if<Reply>(&before)) {
            return *error;
        }
        const auto beforeId = std::get<std::optional<std::uint64_t>>(before);
        std::vector<const json::object*> listed;
        for (const auto* thread : threadsOf(parent, parentId)) {
            const auto& joined = world_.channel(std::string(thread->at("id").as_string()))->threadMemberIds;
            // A thread is kept only when it is type 12, archived, joined by the token's user
            // through threadMemberIds, and below the `before` id.
            if (channelType(*thread) == 12 && isArchived(*thread) &&
                std::find(joined.begin(), joined.end(), grant_.userId) != joined.end() &&
                (!beforeId || idOf(*thread, "id") < *beforeId)) {
                listed.push_back(thread);
            }
        }
        std::sort(listed.begin(), listed.end(),
                  [](const auto* a, const auto* b) { return idOf(*a, "id") > idOf(*b, "id"); });
        return threadPage(listed, static_cast<std::size_t>(std::get<int>(limit)));
    }

    // Cuts the list to limit and reports whether any were left out. For example, 7 matches with
    // limit 5 give 5 threads and has_more true.
    static Reply threadPage(const std::vector<const json::object*>& listed, std::size_t limit) {
        const auto count = std::min(listed.size(), limit);
        json::array threads;
        for (std::size_t i = 0; i < count; ++i) {
            threads.push_back(*listed[i]);
        }
        return jsonReply(json::object{
            {"threads", threads}, {"members", json::array{}}, {"has_more", listed.size() > count}});
    }

    // The search of the client's thread browser: pages of up to 25 by offset.
    Reply searchThreads(const Channel& parent, const std::string& parentId) {
        // limit is 1–25 with a default of 25, and offset is 0–9975, so offset + limit never goes
        // past 10000.
        if (parent.thread || parent.guildId.empty()) {
            return errorReply(400, "Cannot execute action on this channel type", 50024);
        }
        const auto limit = intParam("limit", 25, 1, 25);
        if (const auto* error = std::get_if<Reply>(&limit)) {
            return *error;
        }
        const auto offset = intParam("offset", 0, 0, 9975);
        if (const auto* error = std::get_if<Reply>(&offset)) {
            return *error;
        }
        const auto archivedParam = boolParam("archived");
        if (const auto* error = std::get_if<Reply>(&archivedParam)) {
            return *error;
        }
        const auto archived = std::get<std::optional<bool>>(archivedParam);
        // Absent sort parameters default to last_message_time and desc.
        const auto sortBy = query_.contains("sort_by") ? query_.find("sort_by")->second : "last_message_time";
        const auto sortOrder = query_.contains("sort_order") ? query_.find("sort_order")->second : "desc";
        if (sortBy != "last_message_time" && sortBy != "archive_time" && sortBy != "relevance" &&
            sortBy != "creation_time") {
            return invalidForm(
                "sort_by", "BASE_TYPE_CHOICES",
                "Value must be one of {'last_message_time', 'archive_time', 'relevance', 'creation_time'}.");
        }
        if (sortOrder != "desc" && sortOrder != "asc") {
            return invalidForm("sort_order", "BASE_TYPE_CHOICES", "Value must be one of {'asc', 'desc'}.");
        }
        // All parameters are validated before this, so bad values still get 400. When the shared
        // search state yields a delay for this parent, the reply is 202 with that delay as a
        // decimal retry_after instead of results.
        if (const auto retryAfter = state_.searches.take(parentId)) {
            return {202,
                    "application/json",
                    withDecimal(
                        json::object{{"message", "Index not yet available. Try this request again later."},
                                     {"code", 110000},
                                     {"documents_indexed", 0}},
                        "retry_after", *retryAfter),
                    {}};
        }
        std::vector<const json::object*> found;
        for (const auto* thread : threadsOf(parent, parentId)) {
            if (!archived || isArchived(*thread) == *archived) {
                found.push_back(thread);
            }
        }
        // Without a search text every thread is as relevant as its last activity.
        const auto key = [&](const json::object* thread) -> std::uint64_t {
            if (sortBy == "creation_time") {
                return idOf(*thread, "id");
            }
            if (sortBy == "archive_time") {
                // Unarchived threads have an archive time of 0, so they sort last in desc order
                // and first in asc.
                return static_cast<std::uint64_t>(archiveTime(*thread));
            }
            return lastActivity(*thread);
        };
        // stable_sort keeps the guild order among threads with equal keys.
        std::stable_sort(found.begin(), found.end(), [&](const auto* a, const auto* b) {
            return sortOrder == "desc" ? key(a) > key(b) : key(a) < key(b);
        });
        // For example, 30 matches with offset 25 and limit 25 give first 25 and last 30: 5 threads
        // and has_more false. An offset past the end gives an empty page.
        const auto first = std::min(found.size(), static_cast<std::size_t>(std::get<int>(offset)));
        const auto last = std::min(found.size(), first + static_cast<std::size_t>(std::get<int>(limit)));
        json::array threads;
        for (auto i = first; i < last; ++i) {
            threads.push_back(*found[i]);
        }
        return jsonReply(json::object{{"threads", threads},
                                      {"members", json::array{}},
                                      {"has_more", last < found.size()},
                                      {"total_results", found.size()}});
    }

    const World& world_;
    const TokenGrant& grant_;
    const QueryParams& query_;
    ServingState& state_;
};

}  // namespace

// Each segment that parses as a snowflake, or follows "reactions" or "invites", becomes {id}. The
// exception is the id right after channels or guilds, which stays literal. For example,
// /channels/123/messages/456/reactions/x/@me gives /channels/123/messages/{id}/reactions/{id}/@me,
// and an empty path gives "".
std::string routeBucketKey(std::string_view apiPath) {
    const auto segments = splitPath(apiPath);
    std::string key;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const bool major = i == 1 && (segments[0] == "channels" || segments[0] == "guilds");
        const bool variable = parseSnowflake(segments[i]).has_value() ||
                              (i > 0 && segments[i - 1] == "reactions") ||
                              (i > 0 && segments[i - 1] == "invites");
        key += '/';
        key += variable && !major ? std::string_view("{id}") : segments[i];
    }
    return key;
}

Reply answerApi(const World& world, const TokenGrant& grant, std::string_view apiPath,
                const QueryParams& query, ServingState& state) {
    // The Api temporary lives until the end of this statement, and the path segments point into
    // apiPath.
    return Api(world, grant, query, state).route(splitPath(apiPath));
}

}  // namespace sw::fake
