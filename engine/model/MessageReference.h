#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sw::model {

struct MessageReference {
    static constexpr std::int64_t FORWARD = 1;

    std::optional<std::string> message_id;
    std::optional<std::string> channel_id;
    std::optional<std::string> guild_id;
    std::optional<std::int64_t> type;  // FORWARD, otherwise a reply or pin reference
};

}  // namespace sw::model
