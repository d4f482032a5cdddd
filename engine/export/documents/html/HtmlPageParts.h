#pragma once

#include <string>
#include <string_view>

#include "engine/export/documents/html/HtmlTheme.h"

namespace sw::exporter {

// The link to the theme's highlight.js style sheet.
std::string htmlCodeStyleLink(HtmlTheme theme, const PageFileAddress& fileAddress);

// The libraries (highlight.js for code blocks, lottie-web for animated stickers) and the page's
// own scripts: code highlighting, sticker animation, scrollToMessage and showSpoiler. The page
// stays whole without the libraries.
std::string htmlPageScripts(const PageFileAddress& fileAddress);

// The hidden SVG block with the icon symbols that message markup uses with <use href="#…">.
std::string_view htmlIconSymbols();

}  // namespace sw::exporter
