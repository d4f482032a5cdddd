/*
 * Builds an export's file name from the guild, optional category, channel, channel id, optional
 * date range and extension. The variable names are trimmed to fit the byte limit and the result is
 * escaped last; partFileName inserts a part number.
 */
#include "engine/export/paths/JobFileName.h"

#include <cstdio>
#include <vector>

#include "engine/export/ExportContext.h"
#include "engine/export/paths/FileNames.h"
#include "engine/render/message/DateValue.h"

namespace sw::exporter {

std::optional<std::string> formatDatePart(std::string_view bound) {
    if (bound.empty()) {
        return std::nullopt;
    }
    std::string text(bound);
    // Dashes become slashes and a T becomes a space before render::parseDateValue reads the bound;
    // empty or unparseable bounds give nothing.
    for (char& c : text) {
        if (c == '-') {
            c = '/';
        }
    }
    if (std::size_t t = text.find('T'); t != std::string::npos) {
        text[t] = ' ';
    }
    const std::optional<std::int64_t> ms = render::parseDateValue(text);
    if (!ms) {
        return std::nullopt;
    }
    const render::DateFields fields = render::dateFields(*ms, false);
    char date[16];
    // Written as zero-padded year-month-day.
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", fields.year, fields.month, fields.day);
    return std::string(date);
}

std::string getOutputFileName(const JobFileNameParts& parts, std::size_t reserveBytes) {
    const bool hasCategory = parts.categoryName && !parts.categoryName->empty();
    // A missing guild name falls back to DM_GUILD_NAME, and an empty channel name falls back to
    // UnknownChannel.
    std::vector<std::string> names{parts.guildName.value_or(std::string(discord::DM_GUILD_NAME)),
                                   parts.categoryName.value_or(""),
                                   parts.channelName.empty() ? "UnknownChannel" : parts.channelName};
    std::string tail = " [" + parts.channelId + "]";
    const std::optional<std::string> start = formatDatePart(parts.after);
    const std::optional<std::string> end = formatDatePart(parts.before);
    if (start && end) {
        tail += " (" + *start + " to " + *end + ")";
    } else if (start) {
        tail += " (after " + *start + ")";
    } else if (end) {
        tail += " (before " + *end + ")";
    }
    tail += ".";
    tail += parts.extension;
    // Fixed bytes: the tail, each 3-byte " - " separator (two with a category, one without) and
    // reserveBytes.
    fitNameParts(names, tail.size() + (hasCategory ? 6 : 3) + reserveBytes);
    std::string name = names[0];
    if (hasCategory) {
        name += " - " + names[1];
    }
    name += " - " + names[2] + tail;
    // Escaping only swaps bytes one for one or drops trailing ones, so the fitted length still
    // holds.
    return escapeFileName(name);
}

std::string partFileName(std::string_view baseName, std::size_t partNumber) {
    const std::size_t dot = baseName.rfind('.');
    const std::string_view stem = dot == std::string_view::npos ? baseName : baseName.substr(0, dot);
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view() : baseName.substr(dot);
    // Example: "log.html" with part 2 gives "log [part 2].html"; without a dot the marker goes at
    // the end.
    return std::string(stem) + " [part " + std::to_string(partNumber) + "]" + std::string(extension);
}

}  // namespace sw::exporter
