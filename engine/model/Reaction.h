#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/Emoji.h"

namespace sw::model {

// One user who gave a reaction, as the export job resolves it for JSON documents.
struct ReactionUser {
    std::string id;
    std::string name;
    std::string discriminator;  // four digits, "0000" when the user has none
    std::string nickname;
    std::optional<std::string> color;  // "#RRGGBB" of the highest coloured role
    bool isBot = false;
    std::string avatarUrl;
    bool isBurst = false;  // a burst (super) reaction
};

struct Reaction {
    Emoji emoji;
    std::optional<std::int64_t> count;
    // `count_details`: how many of the count are burst (super) reactions and how many normal.
    std::optional<std::int64_t> burstCount;
    std::optional<std::int64_t> normalCount;
    // Filled by the export job's reaction lookup; absent when it was not read or the read failed.
    std::optional<std::vector<ReactionUser>> users;
};

}  // namespace sw::model
