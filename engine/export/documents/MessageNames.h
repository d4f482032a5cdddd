#pragma once

#include <string>
#include <string_view>

#include "engine/discord/Endpoints.h"
#include "engine/model/Emoji.h"

namespace sw::exporter {

// A discriminator left-padded with zeros to four digits ("7" → "0007").
std::string padDiscriminator(std::string_view discriminator);

// What names an emoji in documents: a custom emoji's own name, a standard emoji's short name
// from the emoji index, else its characters.
std::string emojiCode(const model::Emoji& emoji);

// The image of a custom emoji on the Discord CDN, else the Twemoji image of its characters.
std::string emojiImageUrl(const discord::Endpoints& endpoints, const model::Emoji& emoji);

}  // namespace sw::exporter
