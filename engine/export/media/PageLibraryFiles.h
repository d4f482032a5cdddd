#pragma once

#include <span>
#include <string_view>

namespace sw::exporter {

// A library file that exported pages load, as compiled into the program.
struct EmbeddedFile {
    std::string_view path;  // "/highlight.js", "/solarized-dark.css", "/lottie_light.min.js"
    std::span<const unsigned char> bytes;
};

// The pinned copies of highlight.js, its Solarized styles and the light lottie player, sorted by path.
// Generated at build time from the npm packages locked in media/page-libraries.
std::span<const EmbeddedFile> pageLibraryFiles();

}  // namespace sw::exporter
