#pragma once

#include <optional>
#include <string_view>

#include "engine/render/markdown/MarkdownNode.h"

namespace sw::render {

// Discord markdown to a node tree. Never fails: text no construct claims becomes text nodes.
// Ill-formed UTF-8 is read with U+FFFD in place of each bad sequence.
NodeList parseMarkdown(std::string_view markdown);

// Only mentions, custom emoji and timestamps; everything else stays text as written.
NodeList parseMinimalMarkdown(std::string_view markdown);

// `validMarkdown` (valid UTF-8, see validUtf8) parsed as by parseMarkdown, or nothing when no
// construct can occur in it: it is then one text node of all of it, which renderers can write
// without building a tree.
std::optional<NodeList> parseValidMarkdown(std::string_view validMarkdown);
// The same for parseMinimalMarkdown.
std::optional<NodeList> parseValidMinimalMarkdown(std::string_view validMarkdown);

}  // namespace sw::render
