#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sw::exporter {

// The job's own name for a document:
// "{guild}[ - {category}] - {channel} [{id}][ ({start} to {end})].{ext}" with dates as
// YYYY-MM-DD, made safe as escapeFileName makes names safe. Guild, category and channel names are
// shortened when the name would not fit in a file name with room for `reserveBytes` more (a part
// mark).
struct JobFileNameParts {
    std::optional<std::string> guildName;  // none: "Direct Messages"
    std::optional<std::string> categoryName;
    std::string channelName;  // "": "UnknownChannel"
    std::string channelId;
    std::string extension;  // the format's
    std::string after;
    std::string before;
};
std::string getOutputFileName(const JobFileNameParts& parts, std::size_t reserveBytes = 0);

// A bound ("2024/01/31 23:59:59", or with "-" and "T") as its local date "YYYY-MM-DD".
std::optional<std::string> formatDatePart(std::string_view bound);

// "name.html" as part 2: "name [part 2].html".
std::string partFileName(std::string_view baseName, std::size_t partNumber);

// Room a part mark takes in a file name (" [part 1234567]").
inline constexpr std::size_t PART_MARK_RESERVE = 16;

}  // namespace sw::exporter
