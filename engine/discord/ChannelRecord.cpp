/*
 * Converts channels between the model's channel objects, ChannelRecord values and the page's JSON
 * objects. channelRecord builds one record from a model channel; fillParentNames then sets parent
 * names across a whole list, since one record cannot see its siblings. toJson writes records with
 * absent optionals left out. channelRecordFromJson reads them back: it rejects any record whose
 * id, parentId or guildId fails isDiscordId, or whose fields have the wrong JSON type, and fills
 * defaults for the rest. Whole numbers pass through clampedInt on both the model and JSON paths,
 * so they always fit in int.
 */
#include "engine/discord/ChannelRecord.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "engine/discord/Snowflake.h"

namespace sw::discord {

namespace json = boost::json;

namespace {

// A whole number kept within the range of int.
int clampedInt(std::int64_t value) {
    // Clamping happens before the cast, so 3000000000 becomes 2147483647 and -3000000000 becomes
    // -2147483648 instead of wrapping.
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

template <typename T>
void putOptional(json::object& object, std::string_view key, const std::optional<T>& value) {
    // An empty optional leaves the key out entirely rather than writing null.
    if (value) {
        object[key] = *value;
    }
}

// Reads an optional text field: absent or null gives nothing; another type fails the record.
bool readText(const json::object& object, std::string_view key, std::optional<std::string>& out) {
    const json::value* value = object.if_contains(key);
    // Success with `out` left untouched, so a value the caller set before the call survives.
    if (value == nullptr || value->is_null()) {
        return true;
    }
    if (!value->is_string()) {
        return false;
    }
    out = std::string(value->as_string());
    return true;
}

// Reads an optional whole number, kept within the range of int.
bool readInt(const json::object& object, std::string_view key, std::optional<int>& out) {
    const json::value* value = object.if_contains(key);
    if (value == nullptr || value->is_null()) {
        return true;
    }
    // Only numbers that Boost.JSON holds as int64 pass. A fractional number such as 1.5, or one
    // above the int64 range (kept as uint64), fails the record.
    if (!value->is_int64()) {
        return false;
    }
    out = clampedInt(value->as_int64());
    return true;
}

}  // namespace

std::optional<ChannelRecord> channelRecord(const model::Channel& channel, std::string guildId,
                                           std::string guildName) {
    // A channel without a Discord id or a type gives no record; callers skip it.
    if (!isDiscordId(channel.id) || !channel.type) {
        return std::nullopt;
    }
    ChannelRecord record;
    record.id = channel.id;
    // An absent or empty model name falls back to the channel id.
    record.name = channel.name && !channel.name->empty() ? *channel.name : channel.id;
    record.type = clampedInt(*channel.type);
    // A parent id that is not a Discord id is dropped, leaving parentId absent instead of failing
    // the record.
    if (channel.parent_id && isDiscordId(*channel.parent_id)) {
        record.parentId = channel.parent_id;
    }
    if (channel.position) {
        record.position = clampedInt(*channel.position);
    }
    // guildId and guildName arrive by value and are moved in, so a caller passing temporaries
    // makes no extra copy.
    record.guildId = std::move(guildId);
    record.guildName = std::move(guildName);
    record.topic = channel.topic;
    record.nsfw = channel.nsfw;
    return record;
}

void fillParentNames(std::vector<ChannelRecord>& channels) {
    // Names are indexed in a first pass so a parent placed later in the list is still found;
    // emplace keeps the first name when ids repeat.
    std::unordered_map<std::string, std::string> namesById;
    for (const ChannelRecord& channel : channels) {
        namesById.emplace(channel.id, channel.name);
    }
    for (ChannelRecord& channel : channels) {
        // A channel whose parent is not in the list keeps its parentName unchanged.
        if (channel.parentId) {
            if (const auto parent = namesById.find(*channel.parentId); parent != namesById.end()) {
                channel.parentName = parent->second;
            }
        }
    }
}

json::object toJson(const ChannelRecord& channel) {
    // id, name, type, guildId and guildName are always written; the optional fields only when set.
    json::object object{{"id", channel.id}, {"name", channel.name}, {"type", channel.type}};
    putOptional(object, "parentId", channel.parentId);
    putOptional(object, "parentName", channel.parentName);
    putOptional(object, "position", channel.position);
    object["guildId"] = channel.guildId;
    object["guildName"] = channel.guildName;
    putOptional(object, "topic", channel.topic);
    putOptional(object, "nsfw", channel.nsfw);
    return object;
}

json::object toJson(const GuildRecord& guild) {
    json::object object{{"id", guild.id}, {"name", guild.name}};
    putOptional(object, "iconUrl", guild.iconUrl);
    return object;
}

std::optional<ChannelRecord> channelRecordFromJson(const json::value& value) {
    const json::object* object = value.if_object();
    if (object == nullptr) {
        return std::nullopt;
    }
    ChannelRecord channel;
    std::optional<std::string> id;
    std::optional<std::string> name;
    std::optional<std::string> guildId;
    std::optional<std::string> guildName;
    // The || chain stops at the first failure. The id must be present, a string and a Discord id
    // before the other text fields are read. A missing name or guildId is allowed here and
    // defaulted below.
    if (!readText(*object, "id", id) || !id || !isDiscordId(*id) || !readText(*object, "name", name) ||
        !readText(*object, "parentId", channel.parentId) ||
        !readText(*object, "parentName", channel.parentName) || !readText(*object, "guildId", guildId) ||
        !readText(*object, "guildName", guildName) || !readText(*object, "topic", channel.topic)) {
        return std::nullopt;
    }
    // Unlike channelRecord, a parentId that is not a Discord id rejects the whole record instead
    // of being dropped.
    if (channel.parentId && !isDiscordId(*channel.parentId)) {
        return std::nullopt;
    }
    channel.id = *id;
    // Only an absent or null name falls back to the id; an empty string is kept as given.
    channel.name = name.value_or(*id);
    // A missing guildId makes the record a direct message, and that default then goes through the
    // same isDiscordId check as a guild id that was sent.
    channel.guildId = guildId.value_or(std::string(DM_GUILD_ID));
    if (!isDiscordId(channel.guildId)) {
        return std::nullopt;
    }
    // The direct-message name is the default only when the guild id is DM_GUILD_ID; other guilds
    // without a name get an empty one.
    channel.guildName = guildName.value_or(channel.isDirectMessage() ? std::string(DM_GUILD_NAME) : "");
    std::optional<int> type;
    if (!readInt(*object, "type", type) || !readInt(*object, "position", channel.position)) {
        return std::nullopt;
    }
    // A missing type becomes 0.
    channel.type = type.value_or(0);
    // nsfw is read inline because it is the only boolean field. Absent or null leaves it empty;
    // any non-bool value rejects the record.
    if (const json::value* nsfw = object->if_contains("nsfw"); nsfw != nullptr && !nsfw->is_null()) {
        if (!nsfw->is_bool()) {
            return std::nullopt;
        }
        channel.nsfw = nsfw->as_bool();
    }
    return channel;
}

}  // namespace sw::discord
