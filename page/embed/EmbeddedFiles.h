#pragma once

#include <span>
#include <string_view>

namespace sw::page {

// One file of the built page, as compiled into the program.
struct EmbeddedFile {
    std::string_view path;  // "/index.html", "/assets/index-1a2b.js"
    std::span<const unsigned char> bytes;
};

// Every file of the built page, sorted by path. Generated at build time from the page's output.
std::span<const EmbeddedFile> embeddedFiles();

}  // namespace sw::page
