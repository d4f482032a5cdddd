#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/markdown/ByteSet.h"
#include "engine/render/markdown/JsPattern.h"
#include "engine/render/markdown/MarkdownNode.h"
#include "engine/render/markdown/Segment.h"
#include "engine/render/markdown/StartingMembers.h"

namespace sw::render {

// Formatting nests at most this deep; deeper text stays plain.
inline constexpr int MAX_DEPTH = 32;

struct ParseContext {
    int depth = 0;
};

class Matcher;

// A match found but not yet turned into a node. Building a node parses the inner text, so only
// the match that wins is built.
struct Candidate {
    Segment segment;
    PatternMatch groups;
    const Matcher* by = nullptr;
};

// What a search from a segment's start found, and the range of search starts [validFrom,
// validTo] for which the same answer holds with the same context and segment end. matchAll
// relies on that range to ask each matcher again only when its previous answer went stale,
// which keeps a walk over a segment close to linear.
struct MatchSearch {
    // Nothing known yet: an empty range. User-provided so that vectors of slots are not
    // zero-filled first.
    MatchSearch() {}
    MatchSearch(std::optional<Candidate> candidate, std::size_t from, std::size_t to)
        : found(std::move(candidate)), validFrom(from), validTo(to) {}

    std::optional<Candidate> found;
    std::size_t validFrom = 1;
    std::size_t validTo = 0;
};

// The members' answers during one matchAll walk (fixed context and segment end), by member.
class MatchMemo {
  public:
    // `knownLive`: the members that can match in the walked segment, when the caller has already
    // found them (AggregateMatcher::membersIn).
    explicit MatchMemo(std::optional<std::uint64_t> knownLive = std::nullopt);
    ~MatchMemo();
    MatchMemo(const MatchMemo&) = delete;
    MatchMemo& operator=(const MatchMemo&) = delete;

    // On first use: every answer unknown, and the members that cannot start anywhere in `walked`
    // (the whole walked segment) left out of the walk.
    void prepare(std::size_t members, const StartingMembers& starting, const Segment& walked);
    // The members that can match somewhere in the walked segment, one bit each by slot.
    std::uint64_t liveMembers() const { return live_; }
    // The answer of member `slot` for a search from `s.start`, searched again when stale.
    MatchSearch& answer(std::size_t slot, const Matcher& member, const ParseContext& context,
                        const Segment& s);
    // Hands the answer of `slot` out; it then counts as stale.
    Candidate take(std::size_t slot);

  private:
    std::vector<MatchSearch> slots_;
    std::optional<std::uint64_t> knownLive_;
    std::uint64_t live_ = 0;
    bool prepared_ = false;
};

class Matcher {
  public:
    virtual ~Matcher() = default;
    virtual MatchSearch search(const ParseContext& context, const Segment& s, MatchMemo* memo) const = 0;
    virtual Node build(const ParseContext& context, const Candidate& candidate) const = 0;
    // The bytes a match can start with, when the matcher knows them.
    virtual const ByteSet* firstBytes() const { return nullptr; }
    // Bytes of which every match holds at least one, when the matcher knows them: a text without
    // any of them holds no match.
    virtual const ByteSet* requiredBytes() const { return nullptr; }
};

using RegexTransform = std::function<Node(const ParseContext&, const Segment& matched, const PatternMatch&)>;
// Whether a match counts at all; a declined match is skipped and the search goes on after it.
using RegexAccept = std::function<bool(const Segment& matched, const PatternMatch&)>;
using StringTransform = std::function<Node(const ParseContext&, const Segment& matched)>;

// Runs its pattern against the whole source, so `^`, look-behind and look-ahead see text
// outside the segment; a match that runs past the segment's end does not count.
class RegexMatcher : public Matcher {
  public:
    // With this flag a match that runs past the segment's end means that no later start in the
    // segment can match either, so the search stops instead of retrying one character on.
    static constexpr std::uint32_t FIRST_CLOSER_DECIDES = 1u << 16;

    // `flags` holds JsPattern flags and FIRST_CLOSER_DECIDES. `requiredAnyOf` names bytes of which
    // every match holds one, for a pattern whose own analysis cannot tell (empty: ask the pattern).
    RegexMatcher(std::string_view pattern, std::uint32_t flags, RegexTransform transform,
                 RegexAccept accept = {}, std::string_view requiredAnyOf = {});
    MatchSearch search(const ParseContext& context, const Segment& s, MatchMemo* memo) const override;
    Node build(const ParseContext& context, const Candidate& candidate) const override;
    const ByteSet* firstBytes() const override { return pattern_.firstBytes(); }
    const ByteSet* requiredBytes() const override;

  private:
    JsPattern pattern_;
    std::optional<ByteSet> requiredAnyOf_;
    bool firstCloserDecides_;
    RegexTransform transform_;
    RegexAccept accept_;
};

class StringMatcher : public Matcher {
  public:
    StringMatcher(std::string needle, StringTransform transform);
    MatchSearch search(const ParseContext& context, const Segment& s, MatchMemo* memo) const override;
    Node build(const ParseContext& context, const Candidate& candidate) const override;
    const ByteSet* firstBytes() const override { return &firstBytes_; }
    const ByteSet* requiredBytes() const override { return &lastBytes_; }

  private:
    std::string needle_;
    ByteSet firstBytes_;
    ByteSet lastBytes_;
    StringTransform transform_;
};

// The earliest match of its members wins; on equal starts the member listed first.
class AggregateMatcher : public Matcher {
  public:
    explicit AggregateMatcher(std::vector<const Matcher*> matchers);
    MatchSearch search(const ParseContext& context, const Segment& s, MatchMemo* memo) const override;
    Node build(const ParseContext& context, const Candidate& candidate) const override;
    // The members that can match somewhere in `text`, one bit each in the order listed; none means
    // that the whole text is one fallback node.
    std::uint64_t membersIn(std::string_view text) const { return starting_.in(text); }

  private:
    std::vector<const Matcher*> matchers_;
    StartingMembers starting_;
};

using Fallback = Node (*)(const Segment&);

// `knownLive` as for MatchMemo, for an aggregate `matcher` and segment `s`.
NodeList matchAll(const Matcher& matcher, const ParseContext& context, const Segment& s, Fallback fallback,
                  std::optional<std::uint64_t> knownLive = std::nullopt);

// Parses `s` one level deeper than `context`; at MAX_DEPTH the whole segment is one text node.
// `knownLive` as for matchAll.
NodeList parseSegment(const ParseContext& context, const Segment& s, const Matcher& matcher,
                      std::optional<std::uint64_t> knownLive = std::nullopt);

// The segment a transform parses for capture group `group`: as long as the group's text, at the
// last occurrence of that text inside the whole match. A group that did not take part gives an
// empty segment at the match's start.
Segment childSegment(const Segment& matched, const PatternMatch& match, int group);

}  // namespace sw::render
