/*
 * Record of a server role: a text id with optional name, colour and position.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sw::model {

struct Role {
    std::string id;
    std::optional<std::string> name;
    std::optional<std::int64_t> color;  // 0 means no colour
    std::optional<std::int64_t> position;
};

}  // namespace sw::model
