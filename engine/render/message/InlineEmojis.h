#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/discord/Endpoints.h"

namespace sw::render {

struct InlineEmoji {
    std::string id;    // empty for a standard emoji
    std::string name;  // the custom name, or the emoji's characters
    std::string code;  // the short name
    bool isAnimated = false;
    std::string imageUrl;
};

// The emoji a message text uses, each once: custom emoji (<:name:id>, <a:name:id>), then standard
// emoji with a known short name, then :short_name: codes.
std::vector<InlineEmoji> extractInlineEmojis(std::string_view text, const discord::Endpoints& endpoints);

}  // namespace sw::render
