/*
 * Streams an export as one JSON object written in three steps. preamble writes the guild, channel,
 * date range and export time, then leaves the "messages" array open. message adds one message at a
 * time, with a comma before every message but the first. postamble closes the array and adds the
 * message count it is given. The steps must run in this order, and preamble must run first because
 * it resets firstMessage_.
 */
#include "engine/export/documents/json/JsonDocument.h"

#include <cstdio>

#include "engine/discord/CdnAddresses.h"
#include "engine/export/documents/json/JsonMessage.h"
#include "engine/export/documents/json/JsonWriter.h"
#include "engine/render/message/IsoDateFormat.h"
#include "engine/render/message/Kinds.h"

namespace sw::exporter {

namespace {

// Messages stand inside the top-level object's "messages" array, two levels deep.
constexpr int MESSAGE_INDENT = 4;

// An empty bound means no limit on that side and becomes null in dateRange; any other bound is
// reformatted with an offset and forced milliseconds.
std::optional<std::string> rangeDate(const ExportContext& context, const std::string& bound) {
    if (bound.empty()) {
        return std::nullopt;
    }
    return render::formatIsoWithOffsetAndForceMs(bound, context.utcNormalization);
}

// Splits milliseconds since the epoch into whole days and a time of day; flooring keeps the time
// of day positive before 1970. 1500 ms gives "1970-01-01T00:00:01.500Z".
std::string isoUtc(std::chrono::system_clock::time_point time) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    auto days = std::chrono::floor<std::chrono::days>(
        std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(ms)));
    std::chrono::year_month_day ymd(days);
    std::chrono::hh_mm_ss clock(std::chrono::milliseconds(ms) - days.time_since_epoch());
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return text;
}

// Without a guild, the fixed direct-message id and name are written; the icon falls back to the
// default avatar for id "0" when there is no guild or the guild has an empty icon address.
void writeGuild(JsonWriter& json, const ExportContext& context) {
    json.beginObject();
    if (context.guild) {
        json.member("id", context.guild->id);
        json.member("name", context.guild->name);
    } else {
        json.member("id", discord::DM_GUILD_ID);
        json.member("name", discord::DM_GUILD_NAME);
    }
    json.member("iconUrl", context.guild && context.guild->iconUrl && !context.guild->iconUrl->empty()
                               ? *context.guild->iconUrl
                               : discord::getDefaultAvatarUrl(context.endpoints, "0"));
    json.endObject();
}

// type appears only when known, and category is null unless there is a parent id; topic goes
// through memberOrNull, while iconUrl goes through memberIfPresent.
void writeChannel(JsonWriter& json, const ExportContext& context) {
    const ExportChannel& channel = context.channel;
    json.beginObject();
    json.member("id", channel.id);
    if (channel.type) {
        json.member("type", render::channelKindName(*channel.type));
    }
    json.memberOrNull("categoryId", channel.parent_id);
    json.memberOrNull("category", channel.parent_id ? channel.categoryName : std::nullopt);
    json.member("name", channel.name.value_or(""));
    json.memberOrNull("topic", channel.topic);
    json.memberIfPresent("iconUrl", channel.iconUrl);
    json.endObject();
}

}  // namespace

// Builds the opening in a local string and writes it with a trailing newline; until postamble
// runs, the output is not a complete JSON document.
void JsonDocument::preamble(const ExportContext& context, DocumentOutput& out) {
    firstMessage_ = true;
    std::string text;
    JsonWriter json(text);
    json.beginObject();
    json.key("guild");
    writeGuild(json, context);
    json.key("channel");
    writeChannel(json, context);
    json.key("dateRange");
    json.beginObject();
    json.memberOrNull("after", rangeDate(context, context.after));
    json.memberOrNull("before", rangeDate(context, context.before));
    json.endObject();
    // The export time comes from now_, is written as UTC text by isoUtc, and is then normalized
    // like the range dates.
    json.member("exportedAt",
                render::formatIsoWithOffsetAndForceMs(isoUtc(now_()), context.utcNormalization));
    // The array stays open: messages stream into it and the postamble closes the document.
    json.key("messages");
    json.beginArray();
    out << text << "\n";
}

void JsonDocument::message(const ExportContext& context, const model::Message& message, DocumentOutput& out) {
    // buffer_ is reused for each message; with three messages the output is m1, ",\n" + indent +
    // m2, then ",\n" + indent + m3.
    buffer_.clear();
    if (!firstMessage_) {
        buffer_ += ",\n";
    }
    firstMessage_ = false;
    // The first line's indent is written here by hand, and the same depth is passed to the writer
    // for the message body.
    buffer_.append(MESSAGE_INDENT, ' ');
    JsonWriter json(buffer_, MESSAGE_INDENT);
    writeMessageJson(json, context, message);
    out << buffer_;
}

void JsonDocument::postamble(const ExportContext&, std::uint64_t messageCount, DocumentOutput& out) {
    // The count comes from the caller and is not counted here; this closes the array and the
    // top-level object.
    out << "  ],\n  \"messageCount\": " << std::to_string(messageCount) << "\n}";
}

// Each call returns a new document with its own buffer and first-message flag.
std::unique_ptr<DocumentWriter> createJsonDocument() {
    return std::make_unique<JsonDocument>();
}

}  // namespace sw::exporter
