#pragma once

#include <string_view>

#include "engine/model/Embed.h"
#include "engine/render/message/Kinds.h"

namespace sw::render {

EmbedKind getEmbedKind(const model::Embed& embed);

// The first field named exactly `name`, or nullptr.
const model::EmbedField* tryGetEmbedField(const model::Embed& embed, std::string_view name);

}  // namespace sw::render
