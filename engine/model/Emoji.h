#pragma once

#include <optional>
#include <string>

namespace sw::model {

// The emoji of a reaction, a poll answer or a button.
struct Emoji {
    std::optional<std::string> id;    // absent (null) for a standard emoji
    std::optional<std::string> name;  // the custom name, or the standard emoji's characters
    std::optional<bool> animated;
};

}  // namespace sw::model
