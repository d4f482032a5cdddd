#pragma once

#include "engine/render/markdown/MentionContext.h"
#include "engine/render/markdown/RenderOptions.h"

namespace sw::render {

// Render options that resolve mentions from the export's lookups. With a message's asset map,
// media addresses are replaced by their downloaded copies. The options refer to `context` and
// `assets`, which must outlive them.
RenderOptions buildMentionResolvers(const MentionContext& context, const LocalAssetMap* assets = nullptr);

}  // namespace sw::render
