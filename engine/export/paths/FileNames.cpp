/*
 * Makes names usable as file names. escapeFileName swaps reserved and control bytes for "_" and
 * strips trailing dots and white space. fitNameParts trims the longest part one UTF-8 character at
 * a time until a byte limit is met.
 */
#include "engine/export/paths/FileNames.h"

#include <algorithm>

#include "engine/text/JsWhitespace.h"
#include "engine/text/Utf8.h"

namespace sw::exporter {

namespace {

// Start of the last UTF-8 character of a non-empty text.
std::size_t lastCharacterStart(std::string_view text) {
    // Walks back over continuation bytes; the text must not be empty.
    std::size_t start = text.size() - 1;
    while (start > 0 && text::isUtf8Continuation(static_cast<unsigned char>(text[start]))) {
        --start;
    }
    return start;
}

}  // namespace

std::string escapeFileName(std::string_view name) {
    std::string escaped;
    escaped.reserve(name.size());
    for (char c : name) {
        const bool control = static_cast<unsigned char>(c) < 0x20;
        // Bytes of multi-byte UTF-8 characters are 0x80 or above, so they are never replaced.
        const bool reserved = std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
        escaped += control || reserved ? '_' : c;
    }
    // Example: "notes. " loses the space, then the dot, giving "notes".
    while (!escaped.empty()) {
        const std::size_t start = lastCharacterStart(escaped);
        const bool dot = escaped[start] == '.';
        if (!dot && text::jsWhitespaceLengthAt(escaped, start) != escaped.size() - start) {
            break;
        }
        escaped.resize(start);
    }
    return escaped;
}

void fitNameParts(std::vector<std::string>& parts, std::size_t fixedBytes, std::size_t limit) {
    auto total = [&] {
        std::size_t sum = fixedBytes;
        for (const std::string& part : parts) {
            sum += part.size();
        }
        return sum;
    };
    while (total() > limit) {
        auto longest =
            std::max_element(parts.begin(), parts.end(),
                             [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
        if (longest == parts.end() || longest->empty()) {
            return;  // only the fixed text is left; nothing more to give
        }
        // max_element returns the first of equally long parts, so ties shorten the earliest part.
        longest->resize(lastCharacterStart(*longest));
    }
}

}  // namespace sw::exporter
