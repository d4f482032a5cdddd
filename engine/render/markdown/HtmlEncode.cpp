#include "engine/render/markdown/HtmlEncode.h"

#include <array>

#include "engine/text/ByteWords.h"

namespace sw::render {

namespace {

// The entity of each byte that needs one; empty for the others.
constexpr std::array<std::string_view, 256> ENTITIES = [] {
    std::array<std::string_view, 256> entities{};
    entities['&'] = "&amp;";
    entities['<'] = "&lt;";
    entities['>'] = "&gt;";
    entities['"'] = "&quot;";
    entities['\''] = "&#39;";
    return entities;
}();

// True when one of the eight bytes needs an entity.
bool needsEntity(std::uint64_t word) {
    using text::hasByte;
    return hasByte(word, '&') || hasByte(word, '<') || hasByte(word, '>') || hasByte(word, '"') ||
           hasByte(word, '\'');
}

}  // namespace

void appendHtmlEncoded(std::string& out, std::string_view text) {
    const std::size_t size = text.size();
    std::size_t plain = 0;
    std::size_t i = 0;
    while (true) {
        // Runs without special bytes are skipped eight bytes at a time, then the byte is found
        // within the next eight (or the last few).
        while (i + 8 <= size && !needsEntity(text::wordAt(text, i))) {
            i += 8;
        }
        while (i < size && ENTITIES[static_cast<unsigned char>(text[i])].empty()) {
            ++i;
        }
        if (i == size) {
            break;
        }
        out.append(text.data() + plain, i - plain);
        out.append(ENTITIES[static_cast<unsigned char>(text[i])]);
        plain = ++i;
    }
    out.append(text.data() + plain, size - plain);
}

std::string htmlEncode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendHtmlEncoded(out, text);
    return out;
}

bool isHttpUrl(std::string_view url) {
    auto startsWith = [url](std::string_view prefix) {
        if (url.size() < prefix.size()) {
            return false;
        }
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
            if (c != prefix[i]) {
                return false;
            }
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

}  // namespace sw::render
