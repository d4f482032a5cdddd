#pragma once

#include <string_view>

#include "engine/render/markdown/MarkdownNode.h"

namespace sw::render {

// Discord markdown to a node tree. Never fails: text no construct claims becomes text nodes.
// Ill-formed UTF-8 is read with U+FFFD in place of each bad sequence.
NodeList parseMarkdown(std::string_view markdown);

// Only mentions, custom emoji and timestamps; everything else stays text as written.
NodeList parseMinimalMarkdown(std::string_view markdown);

// False when no construct can occur in `validMarkdown` (valid UTF-8, see validUtf8), which then
// parses to one text node of all of it, so renderers may skip the parse.
bool mayHoldMarkdown(std::string_view validMarkdown);
bool mayHoldMinimalMarkdown(std::string_view validMarkdown);

}  // namespace sw::render
