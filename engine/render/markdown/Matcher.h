#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/markdown/JsPattern.h"
#include "engine/render/markdown/MarkdownNode.h"
#include "engine/render/markdown/Segment.h"

namespace sw::render {

// Formatting nests at most this deep; deeper text stays plain.
inline constexpr int MAX_DEPTH = 32;

struct ParseContext {
    int depth = 0;
};

struct MatchResult {
    Segment segment;  // the span the matcher consumed
    Node value;
};

// What a search from a segment's start found, and the range of search starts [validFrom,
// validTo] for which the same answer holds with the same context and segment end. matchAll
// relies on that range to ask each matcher again only when its previous answer went stale,
// which keeps a walk over a segment close to linear.
struct MatchSearch {
    std::optional<MatchResult> result;
    std::size_t validFrom = 0;
    std::size_t validTo = 0;
};

class Matcher;

// Answers of the members of one matchAll walk (fixed context and segment end).
class MatchMemo {
  public:
    // Index of the entry holding `matcher`'s answer for a search from `s.start`.
    std::size_t lookup(const Matcher& matcher, const ParseContext& context, const Segment& s);
    MatchSearch& entry(std::size_t index) { return entries_[index].second; }
    // Moves the answer out; the entry then counts as stale.
    std::optional<MatchResult> take(std::size_t index);

  private:
    std::vector<std::pair<const Matcher*, MatchSearch>> entries_;
};

class Matcher {
  public:
    virtual ~Matcher() = default;
    std::optional<MatchResult> tryMatch(const ParseContext& context, const Segment& s) const {
        return search(context, s, nullptr).result;
    }
    virtual MatchSearch search(const ParseContext& context, const Segment& s, MatchMemo* memo) const = 0;
};

using RegexTransform =
    std::function<std::optional<Node>(const ParseContext&, const Segment& matched, const PatternMatch&)>;
using StringTransform = std::function<std::optional<Node>(const ParseContext&, const Segment& matched)>;

// Runs its pattern against the whole source, so `^`, look-behind and look-ahead see text
// outside the segment; a match that runs past the segment's end does not count.
class RegexMatcher : public Matcher {
  public:
    RegexMatcher(std::string_view pattern, std::uint32_t flags, RegexTransform transform);
    MatchSearch search(const ParseContext& context, const Segment& s, MatchMemo* memo) const override;

  private:
    JsPattern pattern_;
    RegexTransform transform_;
};

class StringMatcher : public Matcher {
  public:
    StringMatcher(std::string needle, StringTransform transform);
    MatchSearch search(const ParseContext& context, const Segment& s, MatchMemo* memo) const override;

  private:
    std::string needle_;
    StringTransform transform_;
};

// The earliest match of its members wins; on equal starts the member listed first.
class AggregateMatcher : public Matcher {
  public:
    explicit AggregateMatcher(std::vector<const Matcher*> matchers);
    MatchSearch search(const ParseContext& context, const Segment& s, MatchMemo* memo) const override;

  private:
    std::vector<const Matcher*> matchers_;
};

using Fallback = std::function<Node(const Segment&)>;

NodeList matchAll(const Matcher& matcher, const ParseContext& context, const Segment& s,
                  const Fallback& fallback);

// Parses `s` one level deeper than `context`; at MAX_DEPTH the whole segment is one text node.
NodeList parseSegment(const ParseContext& context, const Segment& s, const Matcher& matcher);

// The segment a transform parses for capture group `group`: as long as the group's text, at the
// last occurrence of that text inside the whole match. A group that did not take part gives an
// empty segment at the match's start.
Segment childSegment(const Segment& matched, const PatternMatch& match, int group);

}  // namespace sw::render
