/*
 * Reads single fields from Discord JSON objects so that a missing or wrongly typed field comes
 * back empty instead of raising, and builds a channel record for a guild listing on top of them.
 * Each typed reader (text, id, int, bool, object) checks presence and type first.
 * guildChannelRecord combines them and rejects only objects without a usable id or type; the other
 * fields simply stay empty.
 */
#include "engine/discord/DiscordObjects.h"

#include <algorithm>
#include <limits>

#include "engine/discord/Snowflake.h"

namespace sw::discord {

namespace json = boost::json;

std::optional<std::string> textField(const json::object& object, std::string_view key) {
    const json::value* value = object.if_contains(key);
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    return std::string(value->as_string());
}

// Builds on textField, so an id stored as a JSON number is refused just as a string that is not a
// Discord id is.
std::optional<std::string> idField(const json::object& object, std::string_view key) {
    auto text = textField(object, key);
    if (!text || !isDiscordId(*text)) {
        return std::nullopt;
    }
    return text;
}

std::optional<int> intField(const json::object& object, std::string_view key) {
    const json::value* value = object.if_contains(key);
    // A value stored as a double, even 3.0, or as an unsigned number beyond the int64 range reads
    // as absent.
    if (value == nullptr || !value->is_int64()) {
        return std::nullopt;
    }
    // Out-of-range values are clamped, not dropped: 5000000000 reads as 2147483647.
    return static_cast<int>(std::clamp<std::int64_t>(value->as_int64(), std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

std::optional<bool> boolField(const json::object& object, std::string_view key) {
    const json::value* value = object.if_contains(key);
    if (value == nullptr || !value->is_bool()) {
        return std::nullopt;
    }
    return value->as_bool();
}

const json::object* objectField(const json::object& object, std::string_view key) {
    const json::value* value = object.if_contains(key);
    return value != nullptr ? value->if_object() : nullptr;
}

std::optional<ChannelRecord> guildChannelRecord(const json::value& value, std::string guildId,
                                                std::string guildName) {
    const json::object* channel = value.if_object();
    if (channel == nullptr) {
        return std::nullopt;
    }
    const auto id = idField(*channel, "id");
    const auto type = intField(*channel, "type");
    if (!id || !type) {
        return std::nullopt;
    }
    ChannelRecord record;
    record.id = *id;
    const auto name = textField(*channel, "name");
    // An empty or missing name falls back to the id, so the record always has a non-empty name to
    // show.
    record.name = name && !name->empty() ? *name : *id;
    record.type = *type;
    record.parentId = idField(*channel, "parent_id");
    record.position = intField(*channel, "position");
    record.guildId = std::move(guildId);
    record.guildName = std::move(guildName);
    record.topic = textField(*channel, "topic");
    record.nsfw = boolField(*channel, "nsfw");
    return record;
}

}  // namespace sw::discord
