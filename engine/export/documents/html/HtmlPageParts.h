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

// Where an archive site keeps its own style sheet and search script, from the site's root.
inline constexpr std::string_view SITE_STYLE_SHEET = "site/site.css";
inline constexpr std::string_view SITE_SEARCH_SCRIPT = "site/search.js";

// For a page of an archive site: the site's style sheet and its search script, which adds the
// search box over the whole archive. `siteRoot` is the site's root as seen from the page ("../").
std::string htmlSiteSearch(std::string_view siteRoot);

// The hidden SVG block with the icon symbols that message markup uses with <use href="#…">.
std::string_view htmlIconSymbols();

}  // namespace sw::exporter
