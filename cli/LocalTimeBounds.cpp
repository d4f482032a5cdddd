/*
 * Validates a date-time bound typed on the command line and returns it unchanged, raising
 * UsageError that names the option when it fails.
 */
#include "cli/LocalTimeBounds.h"

#include <optional>

#include "cli/AccountOptions.h"
#include "engine/export/BoundText.h"
#include "engine/render/message/DateValue.h"

namespace sw::cli {

std::string checkedBound(const std::string& value, const char* option) {
    // Shape first, e.g. "2024/05/01 09:30:00": 19 characters, slashes at 4 and 7, space at 10,
    // colons at 13 and 16.
    const bool shaped = value.size() == 19 && value[4] == '/' && value[7] == '/' && value[10] == ' ' &&
                        value[13] == ':' && value[16] == ':';
    const std::optional<std::int64_t> ms = shaped ? render::parseDateValue(value) : std::nullopt;
    // The round trip through boundAt must give back the same text, so only a parse whose own
    // rendering matches the input is accepted.
    if (!ms || exporter::boundAt(*ms) != value) {
        throw UsageError(std::string(option) + " must be a local date and time 'YYYY/MM/DD HH:MM:SS', not '" +
                         value + "'");
    }
    return value;
}

}  // namespace sw::cli
