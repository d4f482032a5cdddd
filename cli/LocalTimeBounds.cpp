#include "cli/LocalTimeBounds.h"

#include <cstdio>
#include <optional>

#include "cli/AccountOptions.h"
#include "engine/render/message/DateValue.h"

namespace sw::cli {

std::string localTimeText(std::int64_t epochMs) {
    const render::DateFields f = render::dateFields(epochMs, false);
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour,
                  f.minute, f.second);
    return text;
}

std::string checkedBound(const std::string& value, const char* option) {
    const bool shaped = value.size() == 19 && value[4] == '/' && value[7] == '/' && value[10] == ' ' &&
                        value[13] == ':' && value[16] == ':';
    const std::optional<std::int64_t> ms = shaped ? render::parseDateValue(value) : std::nullopt;
    if (!ms || localTimeText(*ms) != value) {
        throw UsageError(std::string(option) + " must be a local date and time 'YYYY/MM/DD HH:MM:SS', not '" +
                         value + "'");
    }
    return value;
}

}  // namespace sw::cli
