#pragma once

#include <string>
#include <string_view>

#include "engine/render/markdown/RenderOptions.h"

namespace sw::render {

// Discord markdown to plain text for the text and CSV exports: mentions, custom emoji and
// timestamps are resolved, everything else stays as written. Nothing is escaped. Never fails.
// Dates are in `locale`, as for renderMarkdownToHtml.
std::string renderMarkdownToPlainText(std::string_view markdown, const RenderOptions& options,
                                      std::string_view locale = {});

}  // namespace sw::render
