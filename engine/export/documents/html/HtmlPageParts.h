#pragma once

#include <string_view>

#include "engine/export/documents/html/HtmlTheme.h"

namespace sw::exporter {

// The highlight.js style sheet of the theme (a link to a public CDN).
std::string_view htmlCodeStyleLink(HtmlTheme theme);

// The libraries (highlight.js for code blocks, lottie-web for animated stickers, both from a
// public CDN) and the page's own scripts: code highlighting, sticker animation, scrollToMessage
// and showSpoiler. The page stays whole without the CDN.
std::string_view htmlPageScripts();

// The hidden SVG block with the icon symbols that message markup uses with <use href="#…">.
std::string_view htmlIconSymbols();

}  // namespace sw::exporter
