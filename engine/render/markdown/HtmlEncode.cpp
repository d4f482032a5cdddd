#include "engine/render/markdown/HtmlEncode.h"

#include <array>

#include "engine/text/ByteWords.h"

namespace sw::render {

namespace {

// The bytes that need an entity, so that runs of plain text are skipped with one look-up a byte.
constexpr std::array<bool, 256> NEEDS_ENTITY = [] {
    std::array<bool, 256> needs{};
    for (unsigned char c : std::string_view("&<>\"'")) {
        needs[c] = true;
    }
    return needs;
}();

// True when one of the eight bytes needs an entity.
bool needsEntity(std::uint64_t word) {
    using text::hasByte;
    return hasByte(word, '&') || hasByte(word, '<') || hasByte(word, '>') || hasByte(word, '"') ||
           hasByte(word, '\'');
}

}  // namespace

void appendHtmlEncoded(std::string& out, std::string_view text) {
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Long runs without special bytes are skipped eight bytes at a time.
        while (i + 8 <= text.size() && !needsEntity(text::wordAt(text, i))) {
            i += 8;
        }
        if (i == text.size() || !NEEDS_ENTITY[static_cast<unsigned char>(text[i])]) {
            continue;
        }
        const char* entity = nullptr;
        switch (text[i]) {
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '"':
                entity = "&quot;";
                break;
            case '\'':
                entity = "&#39;";
                break;
            default:
                continue;
        }
        out.append(text.substr(plain, i - plain));
        out.append(entity);
        plain = i + 1;
    }
    out.append(text.substr(plain));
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
