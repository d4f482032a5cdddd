#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace sw::page {

struct PageAsset {
    std::span<const unsigned char> bytes;
    std::string_view mimeType;
};

// The page file for a request path; "/" is the entry document. Nothing outside the built page
// is ever served, whatever the path holds.
std::optional<PageAsset> findPageAsset(std::string_view path);

// The content type the page's files are served with, chosen by file extension.
std::string_view mimeTypeFor(std::string_view path);

}  // namespace sw::page
