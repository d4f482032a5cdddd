#include "engine/export/filter/WordMatcher.h"

#include "engine/export/filter/Whitespace.h"

namespace sw::exporter {

namespace {

std::string wordPattern(std::string_view text) {
    std::string space = "[" + std::string(WHITESPACE_CLASS) + "]";
    return "(?:\\b|" + space + "|\\A)" + Regex::literal(text) + "(?:\\b|" + space + "|\\z)";
}

}  // namespace

WordMatcher::WordMatcher(std::string_view text) : pattern_(wordPattern(text), /*caseless=*/true) {}

bool WordMatcher::containsWord(std::string_view content) const {
    if (trimWhitespace(content).empty()) {
        return false;
    }
    return pattern_.contains(content);
}

}  // namespace sw::exporter
