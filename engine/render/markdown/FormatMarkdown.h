#pragma once

#include <string>
#include <string_view>

#include "engine/render/DefaultLocale.h"
#include "engine/render/markdown/RenderOptions.h"

namespace sw::render {

// Message text to HTML in `locale` ("" for an empty text). The locale given here replaces the
// options' own.
std::string formatMarkdown(std::string_view text, std::string_view locale = DEFAULT_LOCALE,
                           const RenderOptions& options = {});

// The same with the plain-text renderer.
std::string formatMarkdownPlainText(std::string_view text, std::string_view locale = DEFAULT_LOCALE,
                                    const RenderOptions& options = {});

}  // namespace sw::render
