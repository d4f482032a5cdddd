#pragma once

#include <string>
#include <string_view>

#include "engine/render/markdown/MarkdownNode.h"
#include "engine/render/markdown/RenderOptions.h"

namespace sw::render {

struct FormattingTags {
    std::string_view opening;
    std::string_view closing;
};

// The markup around each formatting kind, as the HTML export's style sheet and scripts expect it.
FormattingTags formattingTags(FormattingKind kind);

// Discord markdown to HTML for the HTML export, dates in `locale` (the options' own when empty,
// and DEFAULT_LOCALE when both are). Never fails.
std::string renderMarkdownToHtml(std::string_view markdown, const RenderOptions& options,
                                 std::string_view locale = {});

}  // namespace sw::render
