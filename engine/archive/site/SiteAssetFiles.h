#pragma once

#include <span>
#include <string_view>

namespace sw::archive {

// A file of the site's own (its style sheet and search script), as compiled into the program.
struct EmbeddedFile {
    std::string_view path;  // "/search.js", "/site.css"
    std::span<const unsigned char> bytes;
};

// The files of engine/archive/site/assets, sorted by path; generated at build time.
std::span<const EmbeddedFile> siteAssetFiles();

}  // namespace sw::archive
