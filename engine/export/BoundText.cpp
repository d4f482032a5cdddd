/*
 * Writes a millisecond epoch as an export's time-bound text, "YYYY/MM/DD HH:MM:SS", from the date
 * fields render::dateFields gives.
 */
#include "engine/export/BoundText.h"

#include <cstdio>

#include "engine/render/message/DateValue.h"

namespace sw::exporter {

std::string boundAt(std::int64_t epochMs) {
    const render::DateFields f = render::dateFields(epochMs, false);
    // The 19 characters and the terminator fit well within 32; snprintf cuts longer text at the
    // buffer's end.
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour,
                  f.minute, f.second);
    return text;
}

}  // namespace sw::exporter
