#include "engine/render/markdown/Matcher.h"

namespace sw::render {

namespace {

constexpr std::size_t UNBOUNDED = std::string_view::npos;

// The offset of the character after the one starting at `at` (the text is valid UTF-8).
std::size_t nextCharacter(std::string_view text, std::size_t at) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
        ++at;
    }
    return at;
}

}  // namespace

std::size_t MatchMemo::lookup(const Matcher& matcher, const ParseContext& context, const Segment& s) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].first == &matcher) {
            const MatchSearch& known = entries_[i].second;
            if (known.validFrom > s.start || known.validTo < s.start) {
                // Searching may add entries, so the fresh answer is stored by index afterwards.
                MatchSearch fresh = matcher.search(context, s, this);
                entries_[i].second = std::move(fresh);
            }
            return i;
        }
    }
    MatchSearch fresh = matcher.search(context, s, this);
    entries_.emplace_back(&matcher, std::move(fresh));
    return entries_.size() - 1;
}

std::optional<MatchResult> MatchMemo::take(std::size_t index) {
    MatchSearch& known = entries_[index].second;
    std::optional<MatchResult> result = std::move(known.result);
    known.result.reset();
    known.validFrom = 1;
    known.validTo = 0;
    return result;
}

RegexMatcher::RegexMatcher(std::string_view pattern, std::uint32_t flags, RegexTransform transform)
    : pattern_(pattern, flags), transform_(std::move(transform)) {}

MatchSearch RegexMatcher::search(const ParseContext& context, const Segment& s, MatchMemo*) const {
    const std::size_t end = s.end();
    std::size_t p = s.start;
    std::size_t validFrom = s.start;
    PatternMatch match;
    while (p <= end && pattern_.search(s.source, p, end, match)) {
        if (match.end > end) {
            // Shorter alternatives at the same start are not tried.
            p = nextCharacter(s.source, match.start);
            continue;
        }
        Segment matched{s.source, match.start, match.end - match.start};
        if (std::optional<Node> node = transform_(context, matched, match)) {
            return MatchSearch{MatchResult{matched, std::move(*node)}, validFrom, match.start};
        }
        // A later search start inside this match could find a different one.
        p = match.end;
        validFrom = match.start + 1;
    }
    return MatchSearch{std::nullopt, validFrom, UNBOUNDED};
}

StringMatcher::StringMatcher(std::string needle, StringTransform transform)
    : needle_(std::move(needle)), transform_(std::move(transform)) {}

MatchSearch StringMatcher::search(const ParseContext& context, const Segment& s, MatchMemo*) const {
    // An occurrence that does not lie wholly inside the segment never counts, so the search
    // stops at the segment's end.
    std::size_t at = s.source.substr(0, s.end()).find(needle_, s.start);
    if (at == std::string_view::npos) {
        return MatchSearch{std::nullopt, s.start, UNBOUNDED};
    }
    Segment matched{s.source, at, needle_.size()};
    std::optional<Node> node = transform_(context, matched);
    if (!node) {
        return MatchSearch{std::nullopt, s.start, at};
    }
    return MatchSearch{MatchResult{matched, std::move(*node)}, s.start, at};
}

AggregateMatcher::AggregateMatcher(std::vector<const Matcher*> matchers) : matchers_(std::move(matchers)) {}

MatchSearch AggregateMatcher::search(const ParseContext& context, const Segment& s, MatchMemo* memo) const {
    std::optional<MatchResult> best;
    std::optional<std::size_t> bestEntry;
    std::size_t bestStart = UNBOUNDED;
    for (const Matcher* member : matchers_) {
        if (memo != nullptr) {
            std::size_t index = memo->lookup(*member, context, s);
            const std::optional<MatchResult>& found = memo->entry(index).result;
            if (found && found->segment.start < bestStart) {
                bestStart = found->segment.start;
                bestEntry = index;
            }
        } else {
            std::optional<MatchResult> found = member->search(context, s, nullptr).result;
            if (found && found->segment.start < bestStart) {
                bestStart = found->segment.start;
                best = std::move(found);
            }
        }
        if (bestStart == s.start) {
            break;
        }
    }
    if (bestEntry) {
        best = memo->take(*bestEntry);
    }
    return MatchSearch{std::move(best), s.start, s.start};
}

NodeList matchAll(const Matcher& matcher, const ParseContext& context, const Segment& s,
                  const Fallback& fallback) {
    NodeList nodes;
    MatchMemo memo;
    std::size_t position = s.start;
    const std::size_t end = s.end();
    while (position < end) {
        Segment rest = segRelocate(s, position, end - position);
        std::optional<MatchResult> found = memo.take(memo.lookup(matcher, context, rest));
        if (!found) {
            break;
        }
        if (found->segment.start > position) {
            nodes.push_back(fallback(segRelocate(s, position, found->segment.start - position)));
        }
        nodes.push_back(std::move(found->value));
        position = found->segment.end();
    }
    if (position < end) {
        nodes.push_back(fallback(segRelocate(s, position, end - position)));
    }
    return nodes;
}

NodeList parseSegment(const ParseContext& context, const Segment& s, const Matcher& matcher) {
    if (context.depth >= MAX_DEPTH) {
        return NodeList{TextNode{std::string(s.text())}};
    }
    ParseContext deeper{context.depth + 1};
    return matchAll(matcher, deeper, s,
                    [](const Segment& gap) { return Node{TextNode{std::string(gap.text())}}; });
}

Segment childSegment(const Segment& matched, const PatternMatch& match, int group) {
    if (!match.hasGroup(group)) {
        return Segment{matched.source, matched.start, 0};
    }
    std::string_view groupText = match.group(matched.source, group);
    std::size_t at = matched.text().rfind(groupText);
    return Segment{matched.source, matched.start + at, groupText.size()};
}

}  // namespace sw::render
