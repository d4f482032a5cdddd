#pragma once

#include <string_view>

#include "engine/render/markdown/MarkdownNode.h"

namespace sw::render {

// Discord markdown to a node tree. Never fails: text no construct claims becomes text nodes.
// Ill-formed UTF-8 is read with U+FFFD in place of each bad sequence.
NodeList parseMarkdown(std::string_view markdown);

// Only mentions, custom emoji and timestamps; everything else stays text as written.
NodeList parseMinimalMarkdown(std::string_view markdown);

}  // namespace sw::render
