#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sw::exporter {

// Where an exported page loads its libraries and fonts from when it is opened online. The
// versions are pinned: the program carries the very same library versions for offline pages.
inline constexpr std::string_view HIGHLIGHT_SCRIPT_URL =
    "https://cdnjs.cloudflare.com/ajax/libs/highlight.js/9.15.6/highlight.min.js";
inline constexpr std::string_view DARK_CODE_STYLE_URL =
    "https://cdnjs.cloudflare.com/ajax/libs/highlight.js/9.15.6/styles/solarized-dark.min.css";
inline constexpr std::string_view LIGHT_CODE_STYLE_URL =
    "https://cdnjs.cloudflare.com/ajax/libs/highlight.js/9.15.6/styles/solarized-light.min.css";
// The light player: it has no expressions, so an animation cannot run script in the page.
inline constexpr std::string_view LOTTIE_SCRIPT_URL =
    "https://cdnjs.cloudflare.com/ajax/libs/lottie-web/5.8.1/lottie_light.min.js";
// Serves ggsans-{normal|italic}-{400…800}.woff2; without it the page falls back to system fonts.
inline constexpr std::string_view PAGE_FONTS_BASE = "https://cdn.jsdelivr.net/gh/discord-fonts/gg-sans@1/";

// The program's own copy of a library address, built from the npm packages pinned in
// media/page-libraries: the page runs it, so it is never downloaded. `fileName` is fixed per
// version, so every export into one media folder shares the one copy.
struct BundledLibrary {
    std::string_view fileName;
    std::span<const unsigned char> bytes;
};

// The copy for one of the library addresses above; nothing for any other address.
std::optional<BundledLibrary> findBundledLibrary(std::string_view url);

// True when the file at `path` holds exactly the library's bytes.
bool holdsBundledLibrary(const std::string& path, const BundledLibrary& library);
// Writes the library to `path` in one piece (never a partial file); raises files::FileWriteError.
void writeBundledLibrary(const std::string& path, const BundledLibrary& library);

}  // namespace sw::exporter
