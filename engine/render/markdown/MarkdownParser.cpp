/*
 * Entry points into the markdown parser. The plain forms repair ill-formed UTF-8 and always build
 * a tree. The "Valid" forms take valid UTF-8 as it is and first ask the matcher for a mask of
 * members that can occur in the text. They return nothing when none can, and otherwise pass the
 * mask on so that parseSegment tries only those members.
 */
#include "engine/render/markdown/MarkdownParser.h"

#include <string>

#include "engine/render/markdown/NodeMatchers.h"
#include "engine/render/markdown/ValidUtf8.h"

namespace sw::render {

namespace {

NodeList parseWith(std::string_view markdown, const Matcher& matcher) {
    std::string repaired;
    // The repaired text is read only during parsing, and the nodes keep their own strings.
    return parseSegment(ParseContext{}, seg(validUtf8(markdown, repaired)), matcher);
}

std::optional<NodeList> parseValidWith(std::string_view validMarkdown, const AggregateMatcher& matcher) {
    // Each set bit stands for one matcher member that may occur in the text, so zero means plain
    // text.
    const std::uint64_t live = matcher.membersIn(validMarkdown);
    if (live == 0) {
        return std::nullopt;
    }
    return parseSegment(ParseContext{}, seg(validMarkdown), matcher, live);
}

}  // namespace

NodeList parseMarkdown(std::string_view markdown) {
    return parseWith(markdown, nodeMatcher());
}

NodeList parseMinimalMarkdown(std::string_view markdown) {
    return parseWith(markdown, minimalNodeMatcher());
}

std::optional<NodeList> parseValidMarkdown(std::string_view validMarkdown) {
    return parseValidWith(validMarkdown, nodeMatcher());
}

std::optional<NodeList> parseValidMinimalMarkdown(std::string_view validMarkdown) {
    return parseValidWith(validMarkdown, minimalNodeMatcher());
}

}  // namespace sw::render
