#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sw::exporter {

enum class HtmlTheme { Dark, Light };

// Where the page finds one of the files it loads (fonts, libraries): the public address itself
// for a page that loads them from the network, the stored copy's address for an offline one.
using PageFileAddress = std::function<std::string(std::string_view publicUrl)>;

// The theme's colours as custom properties of :root (--page-background, --page-text, --link …),
// for pages that look like the documents.
std::string htmlThemeProperties(HtmlTheme theme);

// The page's style sheet in one theme: the gg sans fonts, the theme's colours as custom
// properties, then the rules, which are the same for both themes.
std::string htmlStyleSheet(HtmlTheme theme, const PageFileAddress& fileAddress);

}  // namespace sw::exporter
