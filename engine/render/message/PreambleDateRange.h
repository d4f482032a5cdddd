#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sw::render {

// "Between A and B", "After A", "Before B" or "" for the export's bounds (picker texts such as
// "2024/01/02 03:04:05"; "-" is read as "/"), each shown through `formatLocalTime`.
std::string formatPreambleDateRange(std::string_view after, std::string_view before,
                                    const std::function<std::string(std::string_view)>& formatLocalTime);

}  // namespace sw::render
