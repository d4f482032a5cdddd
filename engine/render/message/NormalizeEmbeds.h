#pragma once

#include <vector>

#include "engine/model/Embed.h"

namespace sw::render {

// Discord sends a post with several images as one embed per image, all with the post's address;
// this folds such a run into one embed whose `images` lists them all. Other embeds pass unchanged.
std::vector<model::Embed> normalizeEmbeds(const std::vector<model::Embed>& embeds);

}  // namespace sw::render
