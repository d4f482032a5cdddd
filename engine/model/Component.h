#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/Emoji.h"

namespace sw::model {

// A message component: an action row holding buttons, or a button.
struct Component {
    static constexpr std::int64_t ACTION_ROW = 1;
    static constexpr std::int64_t BUTTON = 2;

    std::optional<std::int64_t> type;
    std::optional<std::int64_t> style;  // 1–5 for buttons
    std::optional<std::string> label;
    std::optional<Emoji> emoji;
    std::vector<Component> components;  // the children of a row
};

}  // namespace sw::model
