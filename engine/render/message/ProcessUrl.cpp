#include "engine/render/message/ProcessUrl.h"

#include <algorithm>

#include "engine/text/Ascii.h"

namespace sw::render {

std::optional<std::string> processUrl(const std::optional<std::string>& url) {
    if (!url || url->empty()) {
        return std::nullopt;
    }
    // Browsers drop tabs and line breaks anywhere in an address and controls or spaces around it
    // before they read the scheme, so "java\tscript:" must be caught as well.
    std::string scheme;
    for (char c : *url) {
        if (c != '\t' && c != '\n' && c != '\r') {
            scheme += text::toLowerAscii(c);
        }
    }
    auto start = std::find_if(scheme.begin(), scheme.end(),
                              [](char c) { return static_cast<unsigned char>(c) > ' '; });
    scheme.erase(scheme.begin(), start);
    for (std::string_view unsafe : {"javascript:", "data:text/html", "vbscript:"}) {
        if (scheme.starts_with(unsafe)) {
            return "#";
        }
    }
    return url;
}

}  // namespace sw::render
