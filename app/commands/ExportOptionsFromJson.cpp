/*
 * Turns the page's options object into the runner's ExportOptions. Each field is read leniently: a
 * missing or wrongly typed value takes its fallback, and a text missing from its name table takes
 * a default enum value. Only an unknown format label stops parsing. That case returns a
 * runner.unknownFormat error and leaves the other options unread.
 */
#include "app/commands/ExportOptionsFromJson.h"

#include "engine/export/ExportRunner.h"
#include "engine/export/options/ExportOptionNames.h"

namespace sw::app {

namespace json = boost::json;

namespace {

// Missing or non-string values give the fallback, by default the empty string.
std::string text(const json::object& object, std::string_view key, std::string fallback = {}) {
    const json::value* value = object.if_contains(key);
    return value != nullptr && value->is_string() ? std::string(value->get_string()) : fallback;
}

// Missing or non-boolean values give the fallback.
bool flag(const json::object& object, std::string_view key, bool fallback = false) {
    const json::value* value = object.if_contains(key);
    return value != nullptr && value->is_bool() ? value->get_bool() : fallback;
}

// Entries that channelRecordFromJson rejects are dropped without notice.
std::vector<discord::ChannelRecord> channels(const json::object& object, std::string_view key) {
    std::vector<discord::ChannelRecord> records;
    if (const json::value* value = object.if_contains(key); value != nullptr && value->is_array()) {
        for (const json::value& entry : value->get_array()) {
            if (std::optional<discord::ChannelRecord> record = discord::channelRecordFromJson(entry)) {
                records.push_back(std::move(*record));
            }
        }
    }
    return records;
}

// The texts of an array; the entries that are not texts are left out.
std::vector<std::string> texts(const json::object& object, std::string_view key) {
    std::vector<std::string> values;
    if (const json::value* value = object.if_contains(key); value != nullptr && value->is_array()) {
        for (const json::value& entry : value->get_array()) {
            if (entry.is_string()) {
                values.emplace_back(entry.get_string());
            }
        }
    }
    return values;
}

// Missing or null gives 4. A number or a text is passed to normalizeParallelLimit, and any other
// type, such as a boolean, gives 1.
int parallelLimit(const json::object& object) {
    const json::value* value = object.if_contains("parallelLimit");
    if (value == nullptr || value->is_null()) {
        return 4;  // the setting's default
    }
    if (value->is_number()) {
        return exporter::normalizeParallelLimit(value->to_number<double>());
    }
    if (value->is_string()) {
        return exporter::normalizeParallelLimit(std::string_view(value->get_string()));
    }
    return 1;
}

// `formats` (several labels) when it holds any, else `format`; the first label that is not in the
// format table when there is one.
std::optional<std::string> readFormats(const json::object& object, std::vector<exporter::FormatId>& formats) {
    // A `formats` array with no string entries counts as empty and falls back to `format`, which
    // defaults to "Text".
    std::vector<std::string> labels = texts(object, "formats");
    if (labels.empty()) {
        labels.push_back(text(object, "format", "Text"));
    }
    // Cleared first so the output holds only this call's formats. For labels [known, unknown], it
    // keeps the first id and returns the unknown label.
    formats.clear();
    for (const std::string& label : labels) {
        const exporter::DocumentFormat* format = exporter::formatByLabel(label);
        if (format == nullptr) {
            return label;
        }
        formats.push_back(format->id);
    }
    return std::nullopt;
}

// Defaults: scope "channels", guilds and DMs included, voice excluded. guildId is set only when it
// is non-empty.
discord::ExportScope scope(const json::object& s) {
    discord::ExportScope scope;
    scope.scope = text(s, "scope", "channels");
    if (const std::string guildId = text(s, "guildId"); !guildId.empty()) {
        scope.guildId = guildId;
    }
    scope.includeGuilds = flag(s, "includeGuilds", true);
    scope.includeDms = flag(s, "includeDms", true);
    scope.includeVoice = flag(s, "includeVoice", false);
    scope.manualChannelIds = text(s, "manualChannelIds");
    return scope;
}

}  // namespace

BridgeExportOptions exportOptionsFromJson(const json::object& options) {
    using namespace exporter;
    BridgeExportOptions parsed;
    ExportOptions& o = parsed.options;
    // The early return leaves every other option at its default.
    if (const std::optional<std::string> unknown = readFormats(options, o.formats)) {
        parsed.error = messages::Message("runner.unknownFormat", {{"format", *unknown}});
        return parsed;
    }
    o.token = text(options, "token");
    // A missing or unrecognised tokenType gives a user token.
    o.tokenKind = fromBridgeText(TOKEN_KIND_NAMES, text(options, "tokenType")).value_or(TokenKind::User);
    o.allChannels = channels(options, "allChannels");
    o.selectedChannels = channels(options, "selectedChannels");
    o.outputPath = text(options, "outputPath");
    o.after = text(options, "after");
    o.before = text(options, "before");
    o.locale = text(options, "locale");
    o.reverseOrder = flag(options, "reverseOrder");
    o.formatMarkdown = flag(options, "formatMarkdown");
    o.csvForSpreadsheets = flag(options, "csvForSpreadsheets");
    o.messageFilter = text(options, "messageFilter");
    // A missing partitionMode reads as "none"; any text not found in the table gives Size.
    o.partitionMode = fromBridgeText(PARTITION_MODE_NAMES, text(options, "partitionMode", "none"))
                          .value_or(PartitionMode::Size);
    o.partitionValue = text(options, "partitionValue");
    o.utcNormalization = flag(options, "utcNormalization");
    o.rateLimit =
        fromBridgeText(RATE_LIMIT_NAMES, text(options, "rateLimit")).value_or(RateLimitPreference::Optimal);
    o.downloadAssets = flag(options, "downloadAssets");
    o.reuseAssets = flag(options, "reuseAssets");
    o.assetsDirPath = text(options, "assetsDirPath");
    o.threadInclusion = fromBridgeText(THREAD_INCLUSION_NAMES, text(options, "threadInclusionMode"))
                            .value_or(ThreadInclusion::None);
    o.parallelLimit = parallelLimit(options);
    o.sync = flag(options, "sync");
    o.resume = flag(options, "resume");
    // An absent fromArchive gives an empty path.
    o.fromArchive = std::filesystem::path(text(options, "fromArchive"));
    // The scope is replaced only when `scope` is an object; otherwise ExportOptions keeps its own.
    if (const json::value* s = options.if_contains("scope"); s != nullptr && s->is_object()) {
        o.scope = scope(s->get_object());
    }
    return parsed;
}

}  // namespace sw::app
