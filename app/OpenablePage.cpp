/*
 * Decides whether a path may be opened as a page and builds the percent-encoded file: address to
 * hand over with it.
 */
#include "app/OpenablePage.h"

namespace sw::app {

namespace fs = std::filesystem;

bool isOpenableAsPage(const fs::path& path) {
    std::error_code error;
    // The extension must be exactly ".html", so ".htm" and ".HTML" are refused. The error overload
    // answers false when the file cannot be examined.
    return path.extension() == ".html" && fs::is_regular_file(path, error);
}

namespace {

void appendEncoded(std::string& out, const std::string& text, bool keepSlash) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~' || (keepSlash && byte == '/');
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += HEX[byte >> 4];
            out += HEX[byte & 0xf];
        }
    }
}

}  // namespace

std::string pageAddress(const fs::path& absolutePath, const std::string& anchor) {
    std::string address = "file://";
    appendEncoded(address, absolutePath.string(), true);
    if (!anchor.empty()) {
        address += '#';
        appendEncoded(address, anchor, false);
    }
    return address;
}

}  // namespace sw::app
