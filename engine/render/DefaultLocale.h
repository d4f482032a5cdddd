#pragma once

#include <string_view>

namespace sw::render {

// The locale of dates and numbers in documents when the user chose none.
inline constexpr std::string_view DEFAULT_LOCALE = "en-US";

}  // namespace sw::render
