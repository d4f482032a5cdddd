/*
 * Serves the page files compiled into the program. `findPageAsset` turns "/" or an empty path into
 * the entry document and binary-searches the sorted embedded list for an exact path. It then pairs
 * the bytes with a content type that `mimeTypeFor` picks by extension.
 */
#include "page/embed/PageAssets.h"

#include <algorithm>
#include <array>
#include <utility>

#include "page/embed/EmbeddedFiles.h"

namespace sw::page {

std::string_view mimeTypeFor(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> TYPES{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".webp", "image/webp"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".txt", "text/plain; charset=utf-8"},
    }};
    // Matching is case-sensitive, so "/LOGO.PNG" falls through to application/octet-stream.
    for (const auto& [extension, type] : TYPES)
        if (path.ends_with(extension))
            return type;
    return "application/octet-stream";
}

std::optional<PageAsset> findPageAsset(std::string_view path) {
    if (path == "/" || path.empty())
        path = "/index.html";
    const auto files = embeddedFiles();
    // `lower_bound` depends on `embeddedFiles()` being sorted by path. The equality check after it
    // turns away the next larger path, so only a listed path is ever answered.
    const auto it =
        std::lower_bound(files.begin(), files.end(), path,
                         [](const EmbeddedFile& file, std::string_view p) { return file.path < p; });
    if (it == files.end() || it->path != path)
        return std::nullopt;
    return PageAsset{it->bytes, mimeTypeFor(path)};
}

}  // namespace sw::page
