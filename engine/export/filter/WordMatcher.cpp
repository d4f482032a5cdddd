/*
 * Matches a search text as a whole word through one caseless expression built per matcher,
 * refusing blank content before the expression runs.
 */
#include "engine/export/filter/WordMatcher.h"

#include "engine/text/JsWhitespace.h"

namespace sw::exporter {

namespace {

std::string wordPattern(std::string_view text) {
    std::string space = "[" + std::string(sw::text::JS_WHITESPACE_CLASS) + "]";
    // \A and \z cover the content's edges where \b fails, as when the search text ends in
    // punctuation.
    return "(?:\\b|" + space + "|\\A)" + Regex::literal(text) + "(?:\\b|" + space + "|\\z)";
}

}  // namespace

WordMatcher::WordMatcher(std::string_view text) : pattern_(wordPattern(text), /*caseless=*/true) {}

bool WordMatcher::containsWord(std::string_view content) const {
    if (text::trimJsWhitespace(content).empty()) {
        return false;
    }
    return pattern_.contains(content);
}

}  // namespace sw::exporter
