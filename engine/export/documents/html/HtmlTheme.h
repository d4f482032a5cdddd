#pragma once

#include <string>

namespace sw::exporter {

enum class HtmlTheme { Dark, Light };

// The page's style sheet in one theme: the theme's colours as custom properties, then the rules,
// which are the same for both themes.
std::string htmlStyleSheet(HtmlTheme theme);

}  // namespace sw::exporter
