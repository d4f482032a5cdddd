/*
 * A guild: its id and an optional name and icon.
 */
#pragma once

#include <optional>
#include <string>

namespace sw::model {

struct Guild {
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> icon;
};

}  // namespace sw::model
