#include "engine/render/markdown/MarkdownParser.h"

#include <string>

#include "engine/render/markdown/NodeMatchers.h"
#include "engine/render/markdown/ValidUtf8.h"

namespace sw::render {

namespace {

NodeList parseWith(std::string_view markdown, const Matcher& matcher) {
    std::string repaired;
    return parseSegment(ParseContext{}, seg(validUtf8(markdown, repaired)), matcher);
}

}  // namespace

NodeList parseMarkdown(std::string_view markdown) {
    return parseWith(markdown, nodeMatcher());
}

NodeList parseMinimalMarkdown(std::string_view markdown) {
    return parseWith(markdown, minimalNodeMatcher());
}

bool mayHoldMarkdown(std::string_view validMarkdown) {
    return nodeMatcher().mayMatchIn(validMarkdown);
}

bool mayHoldMinimalMarkdown(std::string_view validMarkdown) {
    return minimalNodeMatcher().mayMatchIn(validMarkdown);
}

}  // namespace sw::render
