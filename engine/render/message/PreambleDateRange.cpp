/*
 * Builds the export's date-range sentence from two optional bounds, each shown through the
 * caller's formatter.
 */
#include "engine/render/message/PreambleDateRange.h"

#include <algorithm>

namespace sw::render {

std::string formatPreambleDateRange(std::string_view after, std::string_view before,
                                    const std::function<std::string(std::string_view)>& formatLocalTime) {
    // An empty bound skips the formatter. A bound that the formatter turns into "" is also treated
    // as absent.
    auto shown = [&](std::string_view bound) -> std::string {
        if (bound.empty()) {
            return "";
        }
        std::string text(bound);
        std::replace(text.begin(), text.end(), '-', '/');
        return formatLocalTime(text);
    };
    std::string from = shown(after);
    std::string to = shown(before);
    if (!from.empty() && !to.empty()) {
        return "Between " + from + " and " + to;
    }
    if (!from.empty()) {
        return "After " + from;
    }
    if (!to.empty()) {
        return "Before " + to;
    }
    return "";
}

}  // namespace sw::render
