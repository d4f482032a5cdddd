/*
 * Maps the four pinned CDN addresses to copies compiled into the program and keeps a media
 * folder's copy of them. findBundledLibrary pairs an address with its embedded bytes and shared
 * file name, holdsBundledLibrary checks an existing file byte for byte, and writeBundledLibrary
 * stores it through a staged file.
 */
#include "engine/export/media/PageLibraries.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/export/media/PageLibraryFiles.h"
#include "engine/files/StagedFile.h"

namespace sw::exporter {

namespace {

struct LibraryEntry {
    std::string_view url;
    std::string_view embeddedPath;
    std::string_view fileName;
};

constexpr std::array<LibraryEntry, 4> LIBRARIES = {{
    {HIGHLIGHT_SCRIPT_URL, "/highlight.js", "highlight.js-9.15.6.js"},
    {DARK_CODE_STYLE_URL, "/solarized-dark.css", "highlight.js-9.15.6-solarized-dark.css"},
    {LIGHT_CODE_STYLE_URL, "/solarized-light.css", "highlight.js-9.15.6-solarized-light.css"},
    {LOTTIE_SCRIPT_URL, "/lottie_light.min.js", "lottie-web-5.8.1-light.min.js"},
}};

}  // namespace

std::optional<BundledLibrary> findBundledLibrary(std::string_view url) {
    for (const LibraryEntry& library : LIBRARIES) {
        if (library.url != url) {
            continue;
        }
        // Matched by embedded path; an entry whose path is not among the embedded files falls
        // through to nothing.
        for (const EmbeddedFile& file : pageLibraryFiles()) {
            if (file.path == library.embeddedPath) {
                return BundledLibrary{library.fileName, file.bytes};
            }
        }
    }
    return std::nullopt;
}

bool holdsBundledLibrary(const std::string& path, const BundledLibrary& library) {
    std::error_code error;
    // Comparing sizes first skips reading a file of the wrong length.
    if (std::filesystem::file_size(path, error) != library.bytes.size() || error) {
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    // The four-iterator std::equal also fails if the file changed length after the size check.
    return file &&
           std::equal(library.bytes.begin(), library.bytes.end(), std::istreambuf_iterator<char>(file),
                      std::istreambuf_iterator<char>(), [](unsigned char expected, char actual) {
                          // Compared as unsigned char because plain char may be signed.
                          return expected == static_cast<unsigned char>(actual);
                      });
}

void writeBundledLibrary(const std::string& path, const BundledLibrary& library) {
    const std::filesystem::path target(path);
    files::StagedFile file(target.parent_path());
    file.write(std::string_view(reinterpret_cast<const char*>(library.bytes.data()), library.bytes.size()));
    file.finish();
    file.publish(target);
}

}  // namespace sw::exporter
